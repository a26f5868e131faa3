"""The default read from Python on tests/default_reads.tsv: with no mode given a field reads as
NaN (refused) or its one true value, never the wrong number mode="strict", the host's read,
gives."""

import csv
import math
import os
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import monrd
import monrd.dask

SOURCE = Path(os.environ.get("MONRD_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def cases():
    with open(SOURCE / "tests" / "default_reads.tsv", encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def value(printed):
    """What monread prints, as a float: "." is NaN."""
    return math.nan if printed == "." else float(printed)


def same(got, printed):
    want = value(printed)
    return math.isnan(got) if math.isnan(want) else got == want


CASES = cases()


@pytest.mark.parametrize("case", CASES, ids=[f"{c['informat']}-{c['locale']}-{c['field']}" for c in CASES])
def test_the_default_read_is_guarded(case):
    field, fmt, locale = case["field"], case["informat"], case["locale"]
    assert same(monrd.read(field, fmt, locale=locale), case["default"])
    assert same(monrd.read([field], fmt, locale=locale)[0], case["default"])
    assert same(monrd.explain(field, fmt, locale=locale)["value"], case["default"])
    units = monrd.read_minor_units(field, fmt, locale=locale)
    assert (units is None) == (case["default"] == ".")
    # mode="strict" is still there, and is the host's read.
    assert same(monrd.read(field, fmt, locale=locale, mode="strict"), case["strict"])
    assert same(monrd.explain(field, fmt, locale=locale, mode="strict")["value"], case["strict"])


def test_the_default_read_of_a_dask_column_is_guarded():
    dd = pytest.importorskip("dask.dataframe")
    for (locale, fmt), group in pd.DataFrame(CASES).groupby(["locale", "informat"]):
        column = dd.from_pandas(group["field"].reset_index(drop=True), npartitions=2)
        got = monrd.dask.read(column, fmt, locale=locale).compute(scheduler="sync")
        np.testing.assert_array_equal(got.to_numpy(), [value(v) for v in group["default"]])
        strict = monrd.dask.read(column, fmt, locale=locale, mode="strict").compute(scheduler="sync")
        np.testing.assert_array_equal(strict.to_numpy(), [value(v) for v in group["strict"]])
