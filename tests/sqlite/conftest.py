"""Shared fixtures of the SQLite extension's tests. ctest names the extension (its path without
".so", as .load takes it), the source and build folders and the build's sqlite3 shell."""

import os
import sqlite3
from pathlib import Path

import pytest


@pytest.fixture(scope="session")
def source_dir():
    return Path(os.environ["MONRD_TEST_SOURCE_DIR"])


@pytest.fixture(scope="session")
def build_dir():
    return Path(os.environ["MONRD_TEST_BUILD_DIR"])


@pytest.fixture(scope="session")
def extension():
    return os.environ["MONRD_TEST_SQLITE_EXTENSION"]


def open_with_extension(extension, database=":memory:"):
    connection = sqlite3.connect(database)
    connection.enable_load_extension(True)
    connection.load_extension(extension)
    connection.enable_load_extension(False)
    return connection


@pytest.fixture
def db(extension):
    connection = open_with_extension(extension)
    yield connection
    connection.close()


def one(db, sql, *parameters):
    """The single value a query gives."""
    return db.execute(sql, parameters).fetchone()[0]
