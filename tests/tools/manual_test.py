#!/usr/bin/python3
"""monread's three manuals are one: `monread --help` and the built monread.1 are what
tools/monread/render_manual.py makes of docs/monread.md now, the options the command line takes
are the options the manual lists, and the renderer writes roff that formats without warnings.

Usage: manual_test.py MONREAD MONREAD.1 VERSION [unittest options]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tools", "monread"))
sys.dont_write_bytecode = True  # run by the tests: nothing written beside the sources
import render_manual  # noqa: E402

SOURCE = os.path.join(TOP, "docs", "monread.md")
MONREAD = MAN = VERSION = None
CLEAN_ENV = {k: v for k, v in os.environ.items()
             if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE") or k.startswith("MONRD_"))}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][A-Za-z-]*")


def parser_options():
    """Every option monread's command line takes, from the parsers' own lists."""
    found = set()
    for name in ("command_line.cpp", "csv_command_line.cpp"):
        found |= set(re.findall(r'"(--?[A-Za-z][A-Za-z-]*)"', read(os.path.join(TOP, "tools", "monread", name))))
    settings = read(os.path.join(TOP, "service", "read_settings.cpp"))
    found |= {"--" + s.replace("_", "-") for s in re.findall(r'^\s*\{"([a-z_]+)",', settings, re.M)}
    return found


def manual_sections():
    return dict(render_manual.parse(read(SOURCE)))


class TheBuildIsTheManual(unittest.TestCase):
    def test_help_is_the_rendered_manual(self):
        run = subprocess.run([MONREAD, "--help"], capture_output=True, text=True, env=CLEAN_ENV)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        want = render_manual.render_help(render_manual.parse(read(SOURCE)))
        self.assertEqual(run.stdout, want, "monread --help is not docs/monread.md rendered: rebuild")

    def test_man_page_is_the_rendered_manual(self):
        want = render_manual.render_man(render_manual.parse(read(SOURCE)), VERSION)
        self.assertEqual(read(MAN), want, "monread.1 is not docs/monread.md rendered: rebuild")

    def test_help_keeps_to_the_terminal(self):
        run = subprocess.run([MONREAD, "--help"], capture_output=True, text=True, env=CLEAN_ENV)
        wide = [f"{n}: {l}" for n, l in enumerate(run.stdout.splitlines(), 1)
                if columns(l) > render_manual.HELP_WIDTH]
        self.assertEqual(wide, [], f"--help lines wider than {render_manual.HELP_WIDTH} columns")


class TheManualListsTheOptions(unittest.TestCase):
    def test_options_table_and_parser_agree(self):
        table = next(body for kind, body in manual_sections()["OPTIONS"] if kind == "table")
        listed = {o for label, _ in table for o in OPTION.findall(render_manual.plain(label))}
        accepted = parser_options()
        self.assertIn("--locale", accepted)  # the parsers were read at all
        self.assertEqual(sorted(accepted - listed), [], "options monread takes that the manual does not list")
        self.assertEqual(sorted(listed - accepted), [], "options the manual lists that monread does not take")

    def test_every_long_option_named_is_taken(self):
        named = {o for o in OPTION.findall(read(SOURCE)) if o.startswith("--")}
        self.assertEqual(sorted(named - parser_options()), [], "the manual names options monread does not take")

    def test_unknown_option_is_refused(self):
        # The list read from the parsers is what the binary takes: an option outside it is refused.
        run = subprocess.run([MONREAD, "--no-such-option", "NLMNLEUR"], capture_output=True, text=True,
                             env=CLEAN_ENV)
        self.assertEqual(run.returncode, 2)
        self.assertIn("--no-such-option", run.stderr)


class TheRenderer(unittest.TestCase):
    FIXTURE = """# tool(1)

<!-- left out -->

## NAME

tool — does a thing

## SYNOPSIS

```
tool [OPTION]... FILE
```

## INPUT FORMATS

.starts with a dot, 'quotes', a back\\slash and -dashes; «ünïcode» and ￥, see [the page](other.md).

- one item that goes on
  over two lines
- `--two` with *emphasis* and **bold**

### A part of it

Its text.

## OPTIONS

| Option | Meaning |
|---|---|
| `--short X` | short |
| `--a-rather-long-option VALUE` | a text long enough to be wrapped onto a second line of the help, and then some more words |
| `-p`, `--pipe` | a \\| inside a cell |

## EXAMPLES

```sh
$ build/bin/monread 'a b' \\
.dot
```

## EXIT STATUS

| Status | When |
|---|---|
| 0 | fine |
"""

    def sections(self, text=None):
        return render_manual.parse(self.FIXTURE if text is None else text)

    def test_help(self):
        text = render_manual.render_help(self.sections())
        lines = text.splitlines()
        self.assertEqual(lines[:2], ["Usage: tool [OPTION]... FILE", "Does a thing."])
        self.assertNotIn("left out", text)
        self.assertIn("  --short X        short", lines)
        self.assertIn("  --a-rather-long-option VALUE", lines)
        self.assertIn("  -p, --pipe       a | inside a cell", lines)
        self.assertIn("the page (docs/other.md).", text)
        self.assertIn("  - one item that goes on over two lines", lines)
        self.assertEqual(lines[lines.index("A part of it:") + 1], "Its text.")
        self.assertIn("  $ build/bin/monread 'a b' \\", lines)
        self.assertTrue(all(columns(l) <= render_manual.HELP_WIDTH for l in lines))

    def test_man_escapes(self):
        man = render_manual.render_man(self.sections(), "1.2.3")
        self.assertTrue(man.startswith('.TH MONREAD 1 "2026" "monrd 1.2.3" "User Commands"\n'))
        self.assertIn("\ntool \\- does a thing\n", man)
        self.assertIn("\n\\&.starts with a dot, \\(aqquotes\\(aq, a back\\eslash and \\-dashes;", man)
        self.assertIn("\\[u00AB]\\[u00FC]n\\[u00EF]code\\[u00BB] and \\[uFFE5]", man)
        self.assertIn("\n\\fB\\-\\-two\\fR with \\fIemphasis\\fR and \\fBbold\\fR\n", man)
        self.assertIn("\n$ monread \\(aqa b\\(aq \\e\n\\&.dot\n", man)
        self.assertIn("\n.SS A part of it\n.PP\nIts text.\n", man)
        self.assertNotIn("left out", man)

    @unittest.skipUnless(shutil.which("groff"), "no groff")
    def test_man_formats_without_warnings(self):
        for text in (self.FIXTURE, read(SOURCE)):
            man = render_manual.render_man(self.sections(text), "1.2.3")
            with tempfile.TemporaryDirectory() as work:
                page = os.path.join(work, "page.1")
                with open(page, "w", encoding="utf-8") as f:
                    f.write(man)
                run = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page], capture_output=True,
                                     text=True, env=dict(CLEAN_ENV, LC_ALL="C.UTF-8"))
            self.assertEqual((run.returncode, run.stderr), (0, ""))

    def test_bad_sources_are_refused(self):
        cases = {
            "## A\n\n```\nnever closed\n": "never closed",
            "## A\n\n| a | b | c |\n|---|---|---|\n": "3 columns",
            "## A\n\n| a | b |\n| c | d |\n": "header row",
            "text before any section\n": "before the first section",
            "## A\n\n#### deeper\n": "a heading this page does not use",
        }
        for text, message in cases.items():
            with self.subTest(text=text):
                with self.assertRaisesRegex(ValueError, message):
                    render_manual.parse(text)
        with self.assertRaisesRegex(ValueError, "no section"):
            render_manual.render_help(self.sections("## NAME\n\ntool — x\n"))


if __name__ == "__main__":
    MONREAD, MAN, VERSION = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
