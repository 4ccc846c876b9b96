#!/usr/bin/env python3
"""The emulator's include check refuses what would bring an arrow back: each case is a tiny tree
of real files in a temporary folder, checked by scripts/check-includes.py as CTest runs it."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes.py")


def check_emulator(tree):
    """(exit code, output) of the check over `tree`: {relative path: file text}."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "emulator", root], capture_output=True, text=True)
        return done.returncode, done.stdout


# A small emulator whose floors hold; each case adds one file.
BASE = {
    "Text/Utf8.hpp": "#pragma once\n",
    "Project/Project.hpp": '#include "Text/Utf8.hpp"\n',
    "State/ModelState.hpp": '#include "Project/Project.hpp"\n#include "APIdefs.hpp"\n',
    "Application/Host.hpp": '#include "State/ModelState.hpp"\n',
    "DG/Panel.cpp": '#include "Application/Host.hpp"\n#include "DG.hpp"\n',
    "Api/Elements.cpp": '#include "Application/Host.hpp"\n',
    "Browser/Chromium/ChromiumBrowser.hpp": '#include "Application/Host.hpp"\n',
    "Emulator.hpp": '#include "Application/Host.hpp"\n',
    "Console/Main.cpp": '#include "Emulator.hpp"\n',
}

CASES = [
    # (why, added file, its text, the breach expected in the output; None: the floors hold)
    ("the tree as it is", None, None, None),
    ("a folder may include its own files", "Application/Host.cpp", '#include "Application/Host.hpp"\n', None),
    ("a header of the host interface is no emulator file", "Project/Element.cpp", '#include "ACAPinc.hpp"\n', None),
    # bad: the model reaches up into the host object
    ("an arrow up", "Project/ProjectFile.cpp", '#include "Application/Host.hpp"\n',
     "Project/ProjectFile.cpp includes Application/Host.hpp: the arrow runs up, from Project to Application"),
    # bad: the state reaches the framework, which stands on the host
    ("an arrow up two floors and more", "State/BrowserState.hpp", '#include "DG/Panel.cpp"\n',
     "the arrow runs up, from State to DG"),
    # bad: neighbours on one floor would soon include each other
    ("an arrow sideways", "DG/Dialogs.cpp", '#include "Api/Elements.cpp"\n', "DG and Api stand on one floor"),
    # bad: the Chromium engine is a folder of its own above the in-process page
    ("a sub-folder with a floor of its own", "Browser/InProcessBrowser.cpp",
     '#include "Browser/Chromium/ChromiumBrowser.hpp"\n', "the arrow runs up, from Browser to Browser/Chromium"),
    # bad: nobody placed the new folder, so its arrows would go unseen
    ("a folder without a floor", "Publishing/Run.cpp", '#include "Application/Host.hpp"\n',
     "Publishing/ has no floor"),
    # bad: the umbrella header is for tests and the console only
    ("the umbrella header below the console", "Api/Navigator.cpp", '#include "Emulator.hpp"\n',
     "the arrow runs up, from Api to ."),
]


class EmulatorIncludeCheck(unittest.TestCase):
    def test_cases(self):
        for why, path, text, breach in CASES:
            with self.subTest(why):
                tree = dict(BASE)
                if path is not None:
                    tree[path] = text
                code, output = check_emulator(tree)
                if breach is None:
                    self.assertEqual(code, 0, f"{why}:\n{output}")
                    self.assertIn("the floors hold", output, why)
                else:
                    self.assertEqual(code, 1, f"{why}:\n{output}")
                    self.assertIn(breach, output, why)

    def test_a_circle_of_folders_is_named(self):
        tree = dict(BASE, **{"Application/Host.cpp": '#include "DG/Panel.cpp"\n'})
        code, output = check_emulator(tree)
        self.assertEqual(code, 1, output)
        self.assertIn("circle of includes between folders: Application <-> DG", output)


if __name__ == "__main__":
    unittest.main()
