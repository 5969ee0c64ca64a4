"""Runs tools/check-clip-names on small made-up source trees."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(sys.argv.pop(1)).resolve()

MANIFEST = """# comment
menu/arrows.vgz\tplain\t22050\t1\tonce\tvoice\tMain menu.
help/level1/1.vgz\tplain\t22050\t1\tonce\tvoice\tPage 1.
help/level1/2.vgz\tplain\t22050\t1\tonce\tvoice\tPage 2.
score/a.vgz\tplain\t22050\t1\tonce\tvoice\tA
game/say_config_first.wav\twave\t22050\t1\tonce\tvoice\tNo profile.
"""


class CheckClipNamesTest(unittest.TestCase):
    def run_checker(self, sources, *options):
        with tempfile.TemporaryDirectory() as root:
            root = pathlib.Path(root)
            (root / "sounds").mkdir()
            (root / "sounds" / "manifest.tsv").write_text(MANIFEST)
            for name, text in sources.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            result = subprocess.run([sys.executable, str(CHECKER), "--source-root", str(root), *options],
                                    capture_output=True, text=True)
            return result.returncode, result.stdout

    def test_names_in_every_spelling_the_code_uses_are_found(self):
        code, out = self.run_checker({
            "game/screens/menu.cpp": 'Load("menu\\\\arrows.vgz"); Load("Help\\\\Level1\\\\%d.vgz");',
            "game/screens/score.h": 'constexpr auto kLetter = "score\\\\%c.vgz";',
            "game/shell/startup.cpp": 'Play("%sgame\\\\say_config_first.wav"); auto ext = ".vgz";',
        }, "--strict")
        self.assertEqual(code, 0, out)

    def test_a_name_missing_from_the_manifest_is_always_an_error(self):
        code, out = self.run_checker({"game/match/rally.cpp": 'Load("level1\\\\ball.vgz");'})
        self.assertEqual(code, 1)
        self.assertIn("level1/ball.vgz", out)

    def test_a_pattern_that_matches_nothing_is_an_error(self):
        code, out = self.run_checker({"game/help.cpp": 'Load("help\\\\level2\\\\%d.vgz");'})
        self.assertEqual(code, 1)
        self.assertIn("help/level2/%d.vgz", out)

    def test_a_path_written_with_single_backslashes_is_caught(self):
        # In C++ a single backslash starts an escape: "menu\\arrows.vgz" holds \a, not a folder.
        code, out = self.run_checker({"game/screens/menu.cpp": r'Load("menu\\arrows.vgz"); Load("menu\arrows.vgz");'})
        self.assertEqual(code, 1)
        self.assertIn("menu<escape a>rrows.vgz", out)

    def test_names_in_comments_are_not_uses(self):
        code, out = self.run_checker({
            "game/match/rally.cpp": r'// plays "level1\\ball.vgz"' + '\n' + r'/* and "level1\\run.vgz" */'
                                    + '\n' + r'Load("menu\\arrows.vgz"); Url("http://x/y.vgz");',
        })
        self.assertEqual(code, 1, out)
        self.assertNotIn("level1/ball.vgz", out)
        self.assertNotIn("level1/run.vgz", out)
        self.assertIn("http://x/y.vgz", out, "a // inside a string is not a comment")

    def test_unused_manifest_entries_fail_only_when_strict(self):
        sources = {"game/screens/menu.cpp": 'Load("menu\\\\arrows.vgz");'}
        self.assertEqual(self.run_checker(sources)[0], 0)
        code, out = self.run_checker(sources, "--strict")
        self.assertEqual(code, 1)
        self.assertIn("score/a.vgz", out)

    def test_files_outside_the_game_folder_and_other_extensions_are_not_scanned(self):
        code, out = self.run_checker({
            "tests/sound/x.cpp": 'Load("level1\\\\ball.vgz");',
            "game/notes.txt": '"level1\\\\ball.vgz"',
        })
        self.assertEqual(code, 0, out)

    def test_a_reference_text_is_checked_like_the_code(self):
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as text:
            text.write('| 0 | "menu\\arrows.vgz" | hint |\n| 1 | "level1\\bgrn.vgz" | court |\n')
        code, out = self.run_checker({}, "--names-from", text.name)
        pathlib.Path(text.name).unlink()
        self.assertEqual(code, 1)
        self.assertIn("level1/bgrn.vgz", out)
        self.assertNotIn("names menu/arrows.vgz", out)


if __name__ == "__main__":
    unittest.main()
