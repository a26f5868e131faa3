"""The SQL examples of the docs are statements the regression SQL runs.

    check_readme_examples.py SOURCE_DIR SQL_DIR

Every statement of the ```sql blocks of README.md and docs/*.md must appear, up to blanks and
comments, in one of the SQL_DIR/*.sql files, so the examples are known to work. The PostgreSQL
page must have some.
"""
import pathlib
import re
import sys


def statements(sql):
    """The statements of an SQL text, comments dropped and blanks made single."""
    sql = re.sub(r"--[^\n]*", "", sql)
    for statement in sql.split(";"):
        statement = " ".join(statement.split())
        if statement:
            yield statement + ";"


def examples(page):
    blocks = re.findall(r"^```sql\n(.*?)^```", page.read_text(encoding="utf-8"), re.S | re.M)
    return [s for block in blocks for s in statements(block)]


def main():
    source, sql_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    if not examples(source / "docs" / "postgresql.md"):
        sys.exit("docs/postgresql.md: no ```sql block")
    run = " ".join(s for f in sorted(sql_dir.glob("*.sql"))
                   for s in statements(f.read_text(encoding="utf-8")))
    missing = [(page.relative_to(source), s) for page in pages for s in examples(page) if s not in run]
    for page, s in missing:
        print(f"{page}: example not in {sql_dir}/*.sql: {s}")
    if missing:
        sys.exit(1)
    print("every SQL example of the docs is run by the regression SQL")


if __name__ == "__main__":
    main()
