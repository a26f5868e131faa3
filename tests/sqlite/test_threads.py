"""Several threads, each with its connection, reading at once: the results are those of one
thread. The threads start together, so the runtime is made while all of them ask for it (this
file runs in a process of its own)."""

import sqlite3
import threading

from conftest import open_with_extension

AMOUNTS = [("1.234,56 €", "NLMNLEUR", "de_DE.UTF-8", ""), ("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "strict"),
           ("$1,234.5", "NLMNLUSD", "en_US.UTF-8", ""), ("USD 12-", "NLMNIUSD", "en_US.UTF-8", "strict"),
           ("€1,234.56", "NLMNLEUR", "", "auto"), ("1 234,56 €", "NLMNLEUR", "fr_FR.UTF-8", ""),
           ("￥1,235", "NLMNLJPY", "ja_JP.UTF-8", ""), ("1,5", "NLMNLEUR", "en_US.UTF-8", ""), ("", "NLMNLEUR", "de_DE.UTF-8", "")]
QUERY = ("SELECT monread(amount, format, locale, options), monread_minor_units(amount, format, locale, options), "
         "monread(amount, 'NLMNLEUR', 'de_DE.UTF-8') FROM amounts ORDER BY rowid")
THREADS = 8


def test_threads_with_their_own_connections_read_as_one_thread(extension, tmp_path):
    database = tmp_path / "amounts.db"
    with sqlite3.connect(database) as setup:
        setup.execute("CREATE TABLE amounts(amount, format, locale, options)")
        setup.executemany("INSERT INTO amounts VALUES (?, ?, ?, ?)",
                          [(a + " " * (i % 3), f, l, o) for i in range(400) for a, f, l, o in AMOUNTS])
    start = threading.Barrier(THREADS)
    results, failures = [None] * THREADS, []

    def read(index):
        try:
            connection = open_with_extension(extension, database)
            start.wait()
            results[index] = [connection.execute(QUERY).fetchall() for _ in range(3)]
            connection.close()
        except Exception as failure:  # noqa: BLE001 - reported below with its thread
            failures.append((index, failure))

    threads = [threading.Thread(target=read, args=(i,)) for i in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    alone = open_with_extension(extension, database).execute(QUERY).fetchall()
    assert sum(1 for row in alone if row[0] is not None) > len(alone) // 2
    for index, runs in enumerate(results):
        assert runs == [alone] * 3, f"thread {index}"
