#!/usr/bin/python3
"""Tests of font_chars.py: which characters it collects, and how it refuses unreadable assets.
Run by tools/web/check.sh (python3 -m unittest, Debian's python3 for its Unihan data)."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import font_chars  # noqa: E402


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


class Assets(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, "assets/binaryData/localization.txt", "key|zh\nTab\t|游戏\n")
        write(self.root, "assets/UserName/UserName_CN.json", '["铁骑", "\\u9c7c"]')
        write(self.root, "assets/scenes/Main.json", '{"nodes": [{"Name": "按钮", "c": [{"text": "金币！"}]}]}')
        write(self.root, "assets/prefabs/ui/deep/Row.json", '{"a": {"b": ["排名", 3, null]}}')

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, *args):
        return subprocess.run([sys.executable, os.path.join(HERE, "font_chars.py"), *args, self.root],
                              capture_output=True, text=True)

    def test_collects_every_source_and_no_control_characters(self):
        chars = font_chars.game_characters(self.root)
        for c in "游戏铁骑鱼按钮金币！排名keyzh|":
            self.assertIn(c, chars)
        for c in "\n\t":
            self.assertNotIn(c, chars)

    def test_sets_hold_the_texts_the_common_characters_and_the_hinter_samples(self):
        cjk = font_chars.cjk_set(self.root)
        latin = font_chars.latin_set(self.root)
        self.assertTrue(font_chars.game_characters(self.root) <= cjk)
        self.assertTrue(font_chars.common_hanzi() <= cjk)
        self.assertTrue(set(font_chars.AUTOHINT_CJK) <= cjk)
        self.assertIn("！", latin)  # the Latin face keeps any text character it happens to have
        self.assertIn("é", latin)
        self.assertNotIn("ж", latin)
        self.assertEqual(len(font_chars.common_hanzi()), 3500)
        self.assertIn("的", font_chars.common_hanzi())

    def test_unreadable_assets_stop_with_the_file_name(self):
        cases = [
            ("bad UTF-8 table", "assets/binaryData/bad.txt", b"\xff\xfe"),
            ("cut JSON", "assets/scenes/bad.json", '{"nodes": ['),
            ("empty JSON", "assets/UserName/bad.json", ""),
            ("deeply nested JSON", "assets/prefabs/bad.json", "[" * 100000 + "]" * 100000),
            ("not JSON", "assets/scenes/bad.json", "name: 按钮"),
        ]
        for name, relative, data in cases:
            with self.subTest(name):
                write(self.root, relative, data)
                result = self.run_tool("game")
                os.remove(os.path.join(self.root, relative))
                self.assertEqual(result.returncode, 1)
                self.assertIn(relative.split("/")[-1], result.stderr)
                self.assertEqual(result.stdout, "")

    def test_json_of_another_shape_adds_only_its_strings(self):
        write(self.root, "assets/UserName/odd.json", '{"names": 42, "list": [true, "鸭"]}')
        write(self.root, "assets/UserName/number.json", "7")
        chars = font_chars.game_characters(self.root)
        self.assertIn("鸭", chars)
        self.assertNotIn("7", chars)

    def test_missing_asset_folders_stop_the_build(self):
        for folder in ("binaryData", "UserName", "scenes"):
            with self.subTest(folder):
                path = os.path.join(self.root, "assets", folder)
                os.rename(path, path + ".away")
                result = self.run_tool("cjk")
                os.rename(path + ".away", path)
                self.assertEqual(result.returncode, 1)
                self.assertIn("no tables, name lists or scenes", result.stderr)


if __name__ == "__main__":
    unittest.main()
