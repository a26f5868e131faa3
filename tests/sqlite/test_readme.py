"""The SQLite examples of README.md and docs/*.md work as written: each sqlite3 session ("$ sqlite3"
in a fenced block) is replayed in the shell and must print what the page shows, and the python
blocks that load the extension run as doctests. The pages load build/lib/monrd/sqlite/monrd; the
tests load this build's extension in its place."""

import doctest
import io
import re
import subprocess


PAGE_EXTENSION = "build/lib/monrd/sqlite/monrd"


def pages(source_dir):
    return [source_dir / "README.md"] + sorted((source_dir / "docs").glob("*.md"))


def sessions(source_dir):
    """(page name, block) of each sqlite3 session."""
    return [(str(page.relative_to(source_dir)), block) for page in pages(source_dir)
            for block in re.findall(r"^```\n(\$ sqlite3\n.*?)^```", page.read_text(encoding="utf-8"),
                                    re.M | re.S)]


def session(block):
    """A session's input lines, and what the shell prints with .echo on (each input line, then
    its output), both after the .load line."""
    lines = block.splitlines()[1:]
    assert lines[0] == f"sqlite> .load {PAGE_EXTENSION}"
    inputs, printed = [], []
    for line in lines[1:]:
        entered = re.match(r"^(?:sqlite>|   \.\.\.>) (.*)$", line)
        if entered:
            inputs.append(entered.group(1))
        printed.append(entered.group(1) if entered else line)
    return inputs, printed


def test_the_pages_have_their_sessions(source_dir):
    names = [name for name, _ in sessions(source_dir)]
    assert "README.md" in names and "docs/sqlite.md" in names, names


def test_each_sqlite3_session_prints_what_its_page_shows(source_dir, extension, tmp_path):
    for name, block in sessions(source_dir):
        inputs, printed = session(block)
        script = "\n".join([f".load {extension}", ".echo on"] + inputs) + "\n"
        # Unbuffered, so that errors (on standard error) stay beside their statements.
        shell = subprocess.run(["stdbuf", "-o0", "sqlite3", "-batch", ":memory:"], input=script,
                               cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        # The shell in a session names no line; reading a script, it does.
        got = re.sub(r"^(Runtime error|Parse error) near line \d+:", r"\1:", shell.stdout, flags=re.M)
        assert got.splitlines() == printed, name


def test_the_python_blocks_run(source_dir, extension, tmp_path, monkeypatch):
    blocks = [(str(page.relative_to(source_dir)), code) for page in pages(source_dir)
              for code in re.findall(r"^```python\n(.*?)^```", page.read_text(encoding="utf-8"), re.M | re.S)
              if "load_extension" in code]
    assert any(name == "docs/sqlite.md" for name, _ in blocks), "docs/sqlite.md: no python block"
    monkeypatch.chdir(tmp_path)
    for name, code in blocks:
        assert PAGE_EXTENSION in code, name
        code = code.replace(PAGE_EXTENSION, extension)
        test = doctest.DocTestParser().get_doctest(code, {}, name, name, 0)
        out = io.StringIO()
        runner = doctest.DocTestRunner()
        runner.run(test, out=out.write)
        assert runner.failures == 0, out.getvalue()
