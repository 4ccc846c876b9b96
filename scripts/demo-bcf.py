#!/usr/bin/env python3
"""The demo's look into BCF archives (scripts/demo.sh runs it), read with Python's own zipfile:
    demo-bcf.py summary ARCHIVE           what the archive holds: its version, each topic with its
                                          status, assignee, comments and viewpoints, and its files
    demo-bcf.py snapshot ARCHIVE OUTPUT   the first viewpoint's snapshot, written to OUTPUT
"""
import posixpath
import sys
import xml.etree.ElementTree as ElementTree
import zipfile


def local(tag):
    return tag.rsplit('}', 1)[-1]


def child(element, name):
    for each in element:
        if local(each.tag) == name:
            return each
    return None


def children(element, name):
    return [each for each in element.iter() if local(each.tag) == name]


def text(element, name, default=''):
    found = child(element, name) if element is not None else None
    return found.text.strip() if found is not None and found.text else default


# The viewpoints of a markup: BCF 3.0's ViewPoint in the topic's Viewpoints, BCF 2.x's Viewpoints
# beside the topic.
def viewpoints_of(markup):
    found = children(markup, 'ViewPoint')
    return found or [each for each in markup if local(each.tag) == 'Viewpoints' and child(each, 'Viewpoint') is not None]


# A comment has a date; its text is an element named Comment too.
def comments_of(markup):
    return [each for each in children(markup, 'Comment') if child(each, 'Date') is not None]


def topic_folders(archive):
    return sorted({name.split('/')[0] for name in archive.namelist() if name.endswith('/markup.bcf')})


def summary(path):
    lines = []
    with zipfile.ZipFile(path) as archive:
        version = ''
        if 'bcf.version' in archive.namelist():
            root = ElementTree.fromstring(archive.read('bcf.version'))
            version = root.get('VersionId', '')
        lines.append('%s: a BCF %s archive of %d files' % (posixpath.basename(path), version, len(archive.namelist())))
        for folder in topic_folders(archive):
            markup = ElementTree.fromstring(archive.read(folder + '/markup.bcf'))
            topic = child(markup, 'Topic')
            viewpoints = viewpoints_of(markup)
            comments = comments_of(markup)
            lines.append('')
            lines.append('Topic "%s" (%s)' % (text(topic, 'Title'), topic.get('Guid', '') if topic is not None else ''))
            lines.append('  status %s, type %s, assigned to %s' % (
                topic.get('TopicStatus', '') or '-', topic.get('TopicType', '') or '-', text(topic, 'AssignedTo', 'nobody')))
            lines.append('  created %s by %s; %d comment(s); %d viewpoint(s):' % (
                text(topic, 'CreationDate'), text(topic, 'CreationAuthor'), len(comments), len(viewpoints)))
            for viewpoint in viewpoints:
                lines.append('    %s, snapshot %s' % (text(viewpoint, 'Viewpoint', '?'), text(viewpoint, 'Snapshot', 'none')))
        lines.append('')
        lines.append('Files:')
        for info in archive.infolist():
            lines.append('  %9d  %s' % (info.file_size, info.filename))
    sys.stdout.write('\n'.join(lines) + '\n')


def snapshot(path, output):
    with zipfile.ZipFile(path) as archive:
        for folder in topic_folders(archive):
            markup = ElementTree.fromstring(archive.read(folder + '/markup.bcf'))
            for viewpoint in viewpoints_of(markup):
                name = text(viewpoint, 'Snapshot')
                if name:
                    with open(output, 'wb') as picture:
                        picture.write(archive.read(folder + '/' + name))
                    return
    sys.exit('demo-bcf: %s holds no snapshot' % path)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'summary':
        summary(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == 'snapshot':
        snapshot(sys.argv[2], sys.argv[3])
    else:
        sys.exit('usage: demo-bcf.py summary ARCHIVE | snapshot ARCHIVE OUTPUT')
