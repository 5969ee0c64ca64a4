"""Runs the sound tree generator on a tiny manifest and checks what it remakes."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

GENERATOR, CONVERTER = (pathlib.Path(a).resolve() for a in sys.argv[1:3])
del sys.argv[1:3]

ENTRIES = {
    "menu/quit.vgz": "menu/quit.vgz\tplain\t22050\t1\tonce\tvoice\tQuit the game.",
    "level1/middle.vgz": "level1/middle.vgz\tplain\t22050\t1\tonce\teffect\tknock freq=880",
    "level3/reminder.wav": "level3/reminder.wav\twave\t22050\t1\tonce\teffect\tchime notes=1047,1319 gap=0.1",
}


class MakeSoundTreeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.scratch.name)
        self.manifest, self.game, self.work = root / "manifest.tsv", root / "game", root / "work"
        self.write_manifest(ENTRIES.values())

    def tearDown(self):
        self.scratch.cleanup()

    def write_manifest(self, lines):
        self.manifest.write_text("# test tree\n" + "\n".join(lines) + "\n")

    def build(self, *options):
        result = subprocess.run(
            [sys.executable, str(GENERATOR), "--manifest", str(self.manifest), "--game-dir", str(self.game),
             "--work-dir", str(self.work), "--converter", str(CONVERTER), "--jobs", "2", *options],
            capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def file(self, path):
        return (self.game / path).read_bytes()

    def test_a_second_build_remakes_nothing_and_a_deleted_file_comes_back(self):
        self.assertIn("3 rendered, 3 written", self.build())
        self.assertEqual(self.file("level3/reminder.wav")[:4], b"RIFF")
        self.assertNotEqual(self.file("menu/quit.vgz")[:4], b"RIFF", "clips are stored scrambled")
        self.assertIn("0 rendered, 0 written", self.build())
        before = self.file("menu/quit.vgz")
        (self.game / "menu/quit.vgz").unlink()
        self.assertIn("0 rendered, 1 written", self.build())
        self.assertEqual(self.file("menu/quit.vgz"), before)

    def test_a_changed_recipe_or_voice_remakes_only_what_depends_on_it(self):
        self.build()
        knock = self.file("level1/middle.vgz")
        self.write_manifest([ENTRIES["menu/quit.vgz"], ENTRIES["level3/reminder.wav"],
                             ENTRIES["level1/middle.vgz"].replace("880", "660")])
        self.assertIn("1 rendered, 1 written", self.build())
        self.assertNotEqual(self.file("level1/middle.vgz"), knock)
        quit_clip = self.file("menu/quit.vgz")
        self.assertIn("1 rendered, 1 written", self.build("--voice-rate", "120"))
        self.assertGreater(len(self.file("menu/quit.vgz")), len(quit_clip), "slower speech lasts longer")

    def test_a_players_own_recording_is_never_overwritten(self):
        self.build()
        own = self.game / "menu/quit.vgz"
        subprocess.run([str(CONVERTER), "to-clip", str(self.game / "level3/reminder.wav"), str(own)], check=True)
        recording = own.read_bytes()
        self.write_manifest([ENTRIES["menu/quit.vgz"].replace("Quit the game.", "Leave."),
                             ENTRIES["level1/middle.vgz"]])
        self.assertIn("1 kept", self.build("--voice", "en-gb"))
        self.assertEqual(own.read_bytes(), recording)

    def test_entries_that_leave_the_manifest_are_removed(self):
        self.build()
        self.write_manifest([ENTRIES["menu/quit.vgz"]])
        self.assertIn("2 removed", self.build())
        self.assertFalse((self.game / "level1/middle.vgz").exists())
        self.assertFalse((self.game / "level3/reminder.wav").exists())
        self.assertTrue((self.game / "menu/quit.vgz").exists())

    def test_a_broken_manifest_is_refused(self):
        self.write_manifest(["Menu/Quit.vgz\tplain\t22050\t1\tonce\tvoice\tQuit."])
        result = subprocess.run(
            [sys.executable, str(GENERATOR), "--manifest", str(self.manifest), "--game-dir", str(self.game),
             "--work-dir", str(self.work), "--converter", str(CONVERTER)], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("lower case", result.stderr)


if __name__ == "__main__":
    unittest.main()
