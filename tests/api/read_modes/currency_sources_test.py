"""How the currency tables' generators read glibc's locale sources, on small sources written
here: copies followed, tabs and comments, variants, and mon_grouping's meanings."""
import os
import shutil
import tempfile
import unittest

import currency_sources
from make_currency_facts import grouping

SOURCES = {
    # Tabs between keyword and value, another comment character, a continued line.
    "aa_XX": "comment_char #\nescape_char /\nLC_MONETARY\n# a comment\n"
             "int_curr_symbol\t\t\"<U0058>YZ \"\ncurrency_symbol\t\"<U20AC>\"\n"
             "frac_digits\t3\nint_frac_digits   3 # the same\n"
             "mon_grouping\t3;/\n2\nEND LC_MONETARY\n",
    # A copy, twice over; a variant.
    "bb_XX": "LC_MONETARY\ncopy \"aa_XX\"\nEND LC_MONETARY\n",
    "bb_XX@variant": "LC_MONETARY\ncopy \"bb_XX\"\nEND LC_MONETARY\n",
    # Copies that go round end.
    "cc_XX": "LC_MONETARY\ncopy \"dd_XX\"\nEND LC_MONETARY\n",
    "dd_XX": "LC_MONETARY\ncopy \"cc_XX\"\nEND LC_MONETARY\n",
    # Another currency, and a copy of a source that is not there.
    "ee_XX": "LC_MONETARY\nint_curr_symbol \"QQQ \"\nEND LC_MONETARY\n",
    "ff_XX": "LC_MONETARY\ncopy \"zz_XX\"\nEND LC_MONETARY\n",
}


class LocaleSources(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        for name, text in SOURCES.items():
            with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        self.saved = currency_sources.LOCALES
        currency_sources.LOCALES = self.folder
        self.addCleanup(setattr, currency_sources, "LOCALES", self.saved)

    def test_keywords_read_through_tabs_comments_and_continued_lines(self):
        items = currency_sources.monetary_section("aa_XX")
        self.assertEqual(items["int_curr_symbol"], "XYZ ")
        self.assertEqual(items["currency_symbol"], "\u20ac")
        self.assertEqual(items["frac_digits"], "3")
        self.assertEqual(items["int_frac_digits"], "3")
        self.assertEqual(items["mon_grouping"], "3;2")

    def test_copies_followed_and_loops_ended(self):
        self.assertEqual(currency_sources.monetary_section("bb_XX@variant"),
                         currency_sources.monetary_section("aa_XX"))
        self.assertEqual(currency_sources.monetary_section("cc_XX"), {})
        self.assertEqual(currency_sources.monetary_section("ff_XX"), {})

    def test_locales_of_the_currencies_variants_included(self):
        found = [(name, code) for name, code, _ in currency_sources.monetary_locales({"XYZ"})]
        self.assertEqual(found, [("aa_XX", "XYZ"), ("bb_XX", "XYZ"), ("bb_XX@variant", "XYZ")])


class MonGrouping(unittest.TestCase):
    def test_meanings(self):
        cases = [
            ("3", ((3,), True)),
            ("3;3", ((3,), True)),      # the same grouping as "3"
            ("3;2", ((3, 2), True)),
            ("3;2;", ((3, 2), True)),
            ("3;2;2", ((3, 2), True)),
            ("4", ((4,), True)),
            ("3;-1", ((3,), False)),    # one group of three, then none
            ("3;127", ((3,), False)),
            ("3;0", ((3,), True)),
            ("-1", None),
            ("0", None),
            ("", None),
        ]
        for value, expected in cases:
            with self.subTest(value=value):
                self.assertEqual(grouping(value), expected)

    def test_more_sizes_than_the_table_holds(self):
        with self.assertRaises(SystemExit):
            grouping("1;2;3;4;5")


if __name__ == "__main__":
    unittest.main()
