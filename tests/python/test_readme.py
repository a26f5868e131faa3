"""The README's Python section works as written: each python block is run, its >>> lines as
doctests; a block marked untested is only compiled."""

import doctest
import io
import re

import pytest

FENCE = re.compile(r"^```python\n(.*?)^```", re.S | re.M)
UNTESTED = "<!-- untested"


def python_blocks(readme):
    text = readme.read_text(encoding="utf-8")
    start = text.index("\n## Python\n")
    end = text.find("\n## ", start + 1)
    section = text[start:end if end != -1 else len(text)]
    first_line = text[:start].count("\n") + 1
    blocks = []
    for match in FENCE.finditer(section):
        before = section[:match.start()].rstrip().splitlines()
        line = first_line + section[:match.start()].count("\n") + 1
        blocks.append((line, match.group(1), bool(before) and before[-1].startswith(UNTESTED)))
    return blocks


def block_cases():
    from pathlib import Path
    import os
    readme = Path(os.environ.get("MONRD_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2])) / "README.md"
    return [pytest.param(code, untested, id=f"README.md:{line}") for line, code, untested in python_blocks(readme)]


@pytest.mark.parametrize("code, untested", block_cases())
def test_readme_python_block(code, untested):
    if untested:
        compile(code, "README.md", "exec")  # at least it is Python
        return
    if ">>>" not in code:
        exec(compile(code, "README.md", "exec"), {})
        return
    test = doctest.DocTestParser().get_doctest(code, {}, "README.md", "README.md", 0)
    out = io.StringIO()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test, out=out.write)
    assert runner.failures == 0, out.getvalue()


def test_the_readme_has_its_examples():
    cases = block_cases()
    assert any(">>>" in case.values[0] for case in cases)
    assert any(case.values[1] for case in cases), "the Spark example is marked untested"
