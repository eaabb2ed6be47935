#!/usr/bin/env python3
"""The layering check on small trees: what it accepts, what it reports, and its allow-list."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_layers  # noqa: E402


def run(files, allow=None):
    """Writes files ({path: text}) and an optional allow-list into a fresh root; returns (code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        argv = [root]
        if allow is not None:
            allow_path = os.path.join(root, "allow.txt")
            with open(allow_path, "w", encoding="utf-8") as f:
                f.write(allow)
            argv += ["--allow", allow_path]
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_layers.main(argv)
        return code, out.getvalue()


# The headers the cases include, one per layer and src folder.
TREE = {
    "engine/core/Log.h": "",
    "src/game/GlobalHandle.h": "",
    "src/ui/Overlay.h": "",
    "src/util/Tools.h": "",
    "content/PlayScene.h": "",
    "apps/counterpose/Options.h": "",
    "tests/support/Fixture.h": "",
}


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        # (what, file, its text, exit code, text the report must hold)
        cases = [
            ("engine on engine", "engine/anim/Clip.cpp", '#include "engine/core/Log.h"\n', 0, "no upward include"),
            ("system and generated headers", "engine/anim/Clip.cpp", "#include <vector>\n#include \"cp_build_settings.h\"\n", 0, ""),
            ("engine on src", "engine/anim/Clip.cpp", '#include "util/Tools.h"\n', 1, "engine/ must not include src/"),
            ("engine on content", "engine/anim/Clip.h", '#include "content/PlayScene.h"\n', 1, "must not include content/"),
            ("engine on apps", "engine/anim/Clip.h", '#include <apps/counterpose/Options.h>\n', 1, "must not include apps/"),
            ("src on engine and src", "src/game/A.cpp", '#include "engine/core/Log.h"\n#include "util/Tools.h"\n', 0, ""),
            ("src on content", "src/game/A.cpp", '#include "content/PlayScene.h"\n', 1, "src/ must not include content/"),
            ("src on apps", "src/util/A.cpp", '#include "apps/counterpose/Options.h"\n', 1, "must not include apps/"),
            ("src on tests", "src/util/A.cpp", '#include "tests/support/Fixture.h"\n', 1, "must not include tests/"),
            ("fighters on game", "src/fighters/Role.cpp", '#include "game/GlobalHandle.h"\n', 1, "fighters/ reports"),
            ("fighters on ui", "src/fighters/Role.h", '  #  include "ui/Overlay.h"\n', 1, "fighters/ reports"),
            ("fighters on util", "src/fighters/Role.cpp", '#include "util/Tools.h"\n', 0, ""),
            ("ui on game", "src/ui/Alert.cpp", '#include "game/GlobalHandle.h"\n', 1, "ui/ includes nothing of game/"),
            ("a missing file still names its folder", "src/ui/Alert.cpp", '#include "game/Gone.h"\n', 1, "src/game/Gone.h"),
            ("content on src", "content/figures/Body.cpp", '#include "game/GlobalHandle.h"\n', 0, ""),
            ("content on apps", "content/figures/Body.cpp", '#include "apps/counterpose/Options.h"\n', 1, "content/ must not include apps/"),
            ("apps on content", "apps/counterpose/main.cpp", '#include "content/PlayScene.h"\n', 0, ""),
            ("tests include anything", "tests/x/T.cpp", '#include "apps/counterpose/Options.h"\n', 0, ""),
        ]
        for what, path, text, code, message in cases:
            with self.subTest(what):
                got_code, output = run(dict(TREE, **{path: text}))
                self.assertEqual(got_code, code, output)
                self.assertIn(message, output)
                if code:
                    self.assertIn(path + ":", output, "the report names the file and line")

    def test_allow_list_accepts_its_pairs_and_only_shrinks(self):
        files = dict(TREE, **{"src/fighters/Role.cpp": '#include "game/GlobalHandle.h"\n#include "ui/Overlay.h"\n'})
        both = "# known\nsrc/fighters/Role.cpp -> game/GlobalHandle.h\nsrc/fighters/Role.cpp -> ui/Overlay.h\n"
        self.assertEqual(run(files, both)[0], 0)

        code, output = run(files, "src/fighters/Role.cpp -> game/GlobalHandle.h\n")
        self.assertEqual(code, 1)
        self.assertIn('includes "ui/Overlay.h"', output, "a pair not on the list fails")

        code, output = run(dict(TREE), both)
        self.assertEqual(code, 1)
        self.assertIn("no longer occurs", output, "a fixed include must leave the list")

        code, output = run(files, "src/fighters/Role.cpp game/GlobalHandle.h\n")
        self.assertEqual(code, 2)
        self.assertIn('expected "file -> include"', output)


if __name__ == "__main__":
    unittest.main()
