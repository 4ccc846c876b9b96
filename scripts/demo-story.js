// The demo's helpers in Node.js (scripts/demo.sh runs them):
//   node demo-story.js index STORY OUTPUT     writes OUTPUT/index.html from the demo's story
//   node demo-story.js ifc-summary PRODUCTS   a summary of web-ifc's reading of an IFC file
//                                             (the JSON of Tests/Tools/web-ifc-products.js)
// The story has one record a line, its fields separated by tabs: "step CAPTION TEXT", "console
// LINE", "picture FILE CAPTION KIND" (KIND "page" for a screenshot of the page, "file" for a
// picture the run made), "text FILE CAPTION" (a text file shown on the page), "link FILE
// CAPTION". Files are named relative to OUTPUT.
'use strict';

const fs = require('fs');
const path = require('path');

function escape(text) {
    return String(text).replace(/[&<>"']/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'})[c]);
}

// A file name as an address relative to the page (its characters escaped, not its slashes).
function address(file) {
    return file.split('/').map(encodeURIComponent).join('/');
}

function readStory(file) {
    const steps = [];
    let current = null;
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
        if (line === '')
            continue;
        const [kind, ...fields] = line.split('\t');
        if (kind === 'step') {
            current = {caption: fields[0] || '', text: fields[1] || '', console: [], pictures: [], texts: [], links: []};
            steps.push(current);
            continue;
        }
        if (!current) {
            current = {caption: 'Start', text: '', console: [], pictures: [], texts: [], links: []};
            steps.push(current);
        }
        if (kind === 'console')
            current.console.push(fields.join('\t'));
        else if (kind === 'picture')
            current.pictures.push({file: fields[0], caption: fields[1] || '', kind: fields[2] || 'file'});
        else if (kind === 'text')
            current.texts.push({file: fields[0], caption: fields[1] || ''});
        else if (kind === 'link')
            current.links.push({file: fields[0], caption: fields[1] || ''});
        else
            throw new Error('unknown story record: ' + line);
    }
    return steps;
}

const style = `
body { font-family: "DejaVu Sans", system-ui, sans-serif; margin: 0; color: #1d2330; background: #eef1f6; font-size: 14px; }
header { background: #1f3354; color: #fff; padding: 14px 24px; }
header h1 { margin: 0 0 4px; font-size: 22px; }
header p { margin: 0; opacity: 0.9; }
main { max-width: 1180px; margin: 0 auto; padding: 12px 24px 40px; }
nav ol { columns: 2; background: #fff; border: 1px solid #d5dbe5; border-radius: 6px; padding: 10px 10px 10px 34px; }
nav a { color: #2764d0; text-decoration: none; }
.step { background: #fff; border: 1px solid #d5dbe5; border-radius: 6px; margin: 14px 0; padding: 10px 16px 12px; }
.step h2 { font-size: 17px; margin: 0 0 4px; }
.step h2 .number { color: #5d6678; margin-right: 6px; }
.step > p { margin: 0 0 8px; color: #39414f; }
.step-body { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }
.pictures { display: flex; flex-wrap: wrap; gap: 14px; align-items: flex-start; flex: 0 1 auto; max-width: 100%; }
.words { flex: 1 1 420px; min-width: 0; }
figure { margin: 0; }
figure img { display: block; max-width: 100%; max-height: 720px; border: 1px solid #c9d0dc; border-radius: 4px; background: #fff; }
figure.plan img { max-width: 520px; }
figcaption { font-size: 12px; color: #5d6678; margin-top: 4px; max-width: 520px; }
pre { background: #f4f6f9; border: 1px solid #e1e6ee; border-radius: 4px; padding: 6px 8px; font-size: 12px;
      white-space: pre-wrap; word-break: break-word; margin: 6px 0; }
details summary { cursor: pointer; color: #5d6678; font-size: 12px; }
.links { font-size: 12px; color: #5d6678; }
.links a { color: #2764d0; }
`;

function writeIndex(storyFile, output) {
    const steps = readStory(storyFile);
    const made = new Date().toISOString().replace('T', ' ').replace(/\..*/, ' UTC');
    const parts = [];
    parts.push('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
               '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
               '<title>Dornavel demo</title>\n<style>' + style + '</style>\n</head>\n<body>\n');
    parts.push('<header><h1>Dornavel demo</h1><p>What <code>make demo</code> did, step by step: the add-on in ' +
               'the emulated host on the sample project, the reference page in Chromium at a palette\'s size ' +
               'against the service stand-in. Made ' + escape(made) + '.</p></header>\n<main>\n<nav><ol>\n');
    steps.forEach((step, index) => {
        parts.push('<li><a href="#step-' + (index + 1) + '">' + escape(step.caption) + '</a></li>\n');
    });
    parts.push('</ol></nav>\n');
    steps.forEach((step, index) => {
        parts.push('<section class="step" id="step-' + (index + 1) + '">\n<h2><span class="number">' + (index + 1) +
                   '.</span>' + escape(step.caption) + '</h2>\n');
        if (step.text)
            parts.push('<p>' + escape(step.text) + '</p>\n');
        parts.push('<div class="step-body">\n');
        if (step.pictures.length > 0) {
            parts.push('<div class="pictures">\n');
            // The page first, then what the step made.
            const pictures = step.pictures.filter((p) => p.kind === 'page').concat(step.pictures.filter((p) => p.kind !== 'page'));
            for (const picture of pictures) {
                parts.push('<figure class="' + (picture.kind === 'page' ? 'screenshot' : 'plan') + '"><a href="' +
                           address(picture.file) + '"><img src="' + address(picture.file) + '" alt="' +
                           escape(picture.caption) + '"></a><figcaption>' + escape(picture.caption) +
                           '</figcaption></figure>\n');
            }
            parts.push('</div>\n');
        }
        parts.push('<div class="words">\n');
        for (const text of step.texts) {
            const content = fs.readFileSync(path.join(output, text.file), 'utf8');
            parts.push('<figure><pre>' + escape(content) + '</pre><figcaption>' + escape(text.caption) + ' (<a href="' +
                       address(text.file) + '">' + escape(text.file) + '</a>)</figcaption></figure>\n');
        }
        if (step.links.length > 0) {
            parts.push('<p class="links">Kept: ' + step.links.map((link) => '<a href="' + address(link.file) + '">' +
                       escape(link.file) + '</a> (' + escape(link.caption) + ')').join(', ') + '</p>\n');
        }
        if (step.console.length > 0) {
            // A long transcript waits behind its summary, so the pictures lead.
            parts.push('<details' + (step.console.length <= 24 ? ' open' : '') + '><summary>The console, ' +
                       step.console.length + ' lines</summary><pre>' +
                       escape(step.console.join('\n')) + '</pre></details>\n');
        }
        parts.push('</div>\n</div>\n</section>\n');
    });
    parts.push('<p class="links">The logs of the host, the service and the page server are in <a href="logs/">logs/</a>.</p>\n');
    parts.push('</main>\n</body>\n</html>\n');
    fs.writeFileSync(path.join(output, 'index.html'), parts.join(''));
}

// Counts by type, a few GlobalIds with their names, and the mapped property sets with values.
function ifcSummary(productsFile) {
    const reading = JSON.parse(fs.readFileSync(productsFile, 'utf8'));
    const spatial = new Set(['IfcSite', 'IfcBuilding', 'IfcBuildingStorey', 'IfcOpeningElement', 'IfcVirtualElement',
                             'IfcAnnotation']);
    const elements = reading.products.filter((product) => !spatial.has(product.type));
    const counts = new Map();
    for (const product of elements)
        counts.set(product.type, (counts.get(product.type) || 0) + 1);
    const lines = [];
    lines.push('Schema: ' + reading.schema);
    lines.push('Elements: ' + elements.length + ' (' + [...counts].map(([type, count]) => type + ' ' + count).join(', ') + ')');
    lines.push('');
    lines.push('A few of them:');
    for (const product of elements.slice(0, 5)) {
        // Rounding never shows a "-0.00".
        const box = product.box ? ', box ' + product.box.map((value) => (Math.abs(value) < 0.005 ? 0 : value).toFixed(2)).join(' ') : '';
        lines.push('  ' + product.globalId + '  ' + product.type + ' "' + (product.name || '') + '"' + box);
    }
    lines.push('');
    const mapped = new Map();  // set name -> [product, properties]
    for (const product of elements) {
        for (const [set, properties] of Object.entries(product.propertySets || {})) {
            if (!mapped.has(set))
                mapped.set(set, []);
            mapped.get(set).push([product, properties]);
        }
    }
    if (mapped.size === 0)
        lines.push('No property sets.');
    for (const [set, holders] of mapped) {
        lines.push('Property set ' + set + ' on ' + holders.length + ' element(s):');
        for (const [product, properties] of holders.slice(0, 3)) {
            const values = Object.entries(properties).map(([name, property]) =>
                name + ' = ' + JSON.stringify(property.value) + (property.type ? ' (' + property.type + ')' : ''));
            lines.push('  ' + product.globalId + ' ' + (product.name || product.type) + ': ' + values.join('; '));
        }
        if (holders.length > 3)
            lines.push('  ... and ' + (holders.length - 3) + ' more');
    }
    process.stdout.write(lines.join('\n') + '\n');
}

const [command, ...rest] = process.argv.slice(2);
if (command === 'index' && rest.length === 2) {
    writeIndex(rest[0], rest[1]);
} else if (command === 'ifc-summary' && rest.length === 1) {
    ifcSummary(rest[0]);
} else {
    console.error('usage: node demo-story.js index STORY OUTPUT | ifc-summary PRODUCTS');
    process.exit(2);
}
