"""The README's SQLite section works as written: its sqlite3 session is replayed in the shell
and must print what the README shows, and its Python block runs as a doctest. The README loads
build/lib/monrd/sqlite/monrd; the tests load this build's extension in its place."""

import doctest
import io
import re
import subprocess

README_EXTENSION = "build/lib/monrd/sqlite/monrd"


def section(source_dir):
    text = (source_dir / "README.md").read_text(encoding="utf-8")
    found = re.search(r"^## SQLite\n.*?(?=^## )", text, re.M | re.S)
    assert found, "README: no section \"## SQLite\""
    return found.group(0)


def session(source_dir):
    """The shell session: its input lines, and what the shell prints with .echo on (each
    input line, then its output), both after the .load line."""
    blocks = re.findall(r"^```\n(\$ sqlite3\n.*?)^```", section(source_dir), re.M | re.S)
    assert len(blocks) == 1, "README: the SQLite section has one sqlite3 session"
    lines = blocks[0].splitlines()[1:]
    assert lines[0] == f"sqlite> .load {README_EXTENSION}"
    inputs, printed = [], []
    for line in lines[1:]:
        entered = re.match(r"^(?:sqlite>|   \.\.\.>) (.*)$", line)
        if entered:
            inputs.append(entered.group(1))
        printed.append(entered.group(1) if entered else line)
    return inputs, printed


def test_the_sqlite3_session_prints_what_the_readme_shows(source_dir, extension, tmp_path):
    inputs, printed = session(source_dir)
    script = "\n".join([f".load {extension}", ".echo on"] + inputs) + "\n"
    # Unbuffered, so that errors (on standard error) stay beside their statements.
    shell = subprocess.run(["stdbuf", "-o0", "sqlite3", "-batch", ":memory:"], input=script, cwd=tmp_path,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # The shell in a session names no line; reading a script, it does.
    got = re.sub(r"^(Runtime error|Parse error) near line \d+:", r"\1:", shell.stdout, flags=re.M)
    assert got.splitlines() == printed


def test_the_python_block_runs(source_dir, extension, tmp_path, monkeypatch):
    blocks = re.findall(r"^```python\n(.*?)^```", section(source_dir), re.M | re.S)
    assert blocks, "README: no python block in the SQLite section"
    monkeypatch.chdir(tmp_path)
    for code in blocks:
        assert README_EXTENSION in code
        code = code.replace(README_EXTENSION, extension)
        test = doctest.DocTestParser().get_doctest(code, {}, "README.md", "README.md", 0)
        out = io.StringIO()
        runner = doctest.DocTestRunner()
        runner.run(test, out=out.write)
        assert runner.failures == 0, out.getvalue()
