"""Reading Dask columns: each partition read by the monrd of the worker that holds it.

    import dask.dataframe as dd, monrd.dask
    ddf = dd.read_csv("ledger-*.csv", dtype={"amount": "object"})
    ddf["value"] = monrd.dask.read(ddf["amount"], "NLMNLEUR", locale="de_DE.UTF-8")

Every worker process makes its own runtime on its first partition. The partition function is
``monrd.read`` itself (pandas Series in, Series out), so the same call runs wherever pandas
partitions are handed to Python: a Spark ``pandas_udf`` for instance.
"""

import numpy as np
import pandas as pd
from dask.base import tokenize
from dask.dataframe.core import new_dd_object
from dask.highlevelgraph import HighLevelGraph

from ._errors import ReadError
from ._reading import _DEFAULT_MODE, _check, _check_any, _thread_count
from ._reading import read as _read
from ._reading import read_any as _read_any
from ._reading import read_minor_units as _read_minor_units


# The read options travel to the workers as (name, value) pairs; threads as given, so that 0
# means every core of the worker that reads the partition.
def _read_partition(partition, input_format, locale, mode, errors, threads, options):
    return _read(partition, input_format, locale, mode=mode, errors=errors, threads=threads,
                 **dict(options))


def _read_minor_partition(partition, input_format, locale, mode, errors, threads, options):
    return _read_minor_units(partition, input_format, locale, mode=mode, errors=errors,
                             threads=threads, **dict(options))


def _read_any_partition(partition, locale, default_currency, mode, errors, threads, options):
    return _read_any(partition, locale, default_currency=default_currency, mode=mode, errors=errors,
                     threads=threads, **dict(options))


def _read_or_failure(partition, read, *arguments):
    """The partition read with errors="raise", or its ReadError as a value: raised later, and
    only if no earlier partition failed."""
    try:
        return read(partition, *arguments)
    except ReadError as failure:
        return failure


def _fields_before_next(fields_before, outcome):
    """Raises the partition's failure, with its position in the whole column, or gives the
    number of fields up to the end of this partition. Run in partition order, one after the
    other, so the first failure raised is the first in the column."""
    if isinstance(outcome, ReadError):
        raise ReadError(str(outcome), fields_before + outcome.position, outcome.label,
                        outcome.field, outcome.reason)
    return fields_before + len(outcome)


def _passed(outcome, fields_before_next):
    return outcome


def _read_column(read, column, meta, input_format, locale, mode, errors, threads, options):
    # A bad argument is refused here, before any partition is read.
    _check(input_format, mode, errors, locale, options)
    _thread_count(threads)
    return _read_partitions(read, column, meta, errors,
                            (input_format, locale, mode, errors, threads, tuple(options.items())))


def _read_partitions(read, column, meta, errors, arguments):
    if errors != "raise":
        return column.map_partitions(read, *arguments, meta=meta)
    # The partitions are still read side by side; each one's result is let through once it and
    # every partition before it read without a failure. Only the check of the first failing
    # partition raises: one error, the same on every run, one failed task in the workers' logs.
    outcomes = column.map_partitions(_read_or_failure, read, *arguments, meta=meta)
    token = tokenize(outcomes._name)
    checks, name = f"monrd-first-failure-{token}", f"monrd-read-{token}"
    check_tasks, result_tasks = {}, {}
    for i in range(outcomes.npartitions):
        before = (checks, i - 1) if i > 0 else 0
        check_tasks[(checks, i)] = (_fields_before_next, before, (outcomes._name, i))
        result_tasks[(name, i)] = (_passed, (outcomes._name, i), (checks, i))
    layers = dict(outcomes.dask.layers)
    dependencies = dict(outcomes.dask.dependencies)
    layers[checks], dependencies[checks] = check_tasks, {outcomes._name}
    layers[name], dependencies[name] = result_tasks, {outcomes._name, checks}
    return new_dd_object(HighLevelGraph(layers, dependencies), name, meta, column.divisions)


def read(column, input_format, locale=None, *, mode=_DEFAULT_MODE, errors="coerce", threads=1,
         **options):
    """monrd.read over a dask Series, lazily: a float64 dask Series with the same divisions.

    Arguments are those of monrd.read, guarded by default (mode="lenient"; mode="strict" for
    the host's read). With errors="raise" the ReadError comes when the result is computed: one
    error, for the first failing field in the column's order, its position counted from the
    column's start; a partition's result waits for every partition before it.

    threads is monrd.read's for each partition (default 1; 0: every core of the worker that
    reads it): the threads one partition's read is cut into, on top of the partitions a worker
    already reads side by side on its own threads. The result is the same for any count.
    """
    return _read_column(_read_partition, column, pd.Series(dtype=np.float64, name=column.name),
                        input_format, locale, mode, errors, threads, options)


def read_minor_units(column, input_format, locale=None, *, mode=_DEFAULT_MODE, errors="coerce",
                     threads=1, **options):
    """monrd.read_minor_units over a dask Series, lazily: an "Int64" dask Series, guarded by
    default as monrd.read_minor_units is, its errors="raise" and threads as read()'s."""
    return _read_column(_read_minor_partition, column, pd.Series(dtype="Int64", name=column.name),
                        input_format, locale, mode, errors, threads, options)


def read_any(column, locale=None, *, default_currency=None, mode=_DEFAULT_MODE, errors="coerce",
             threads=1, **options):
    """monrd.read_any over a dask Series, lazily: a dask DataFrame with the columns "value"
    (float64) and "currency" (object: str, None where the value is missing) and the column's
    divisions. Arguments are those of monrd.read_any; errors="raise" and threads as in read()."""
    _check_any(mode, errors, locale, default_currency, options)
    _thread_count(threads)
    if mode == "strict" or (isinstance(mode, str) and mode.lower() == "strict"):
        raise ValueError('a read of any currency is guarded: "strict" is not taken ("lenient" or "auto")')
    meta = pd.DataFrame({"value": pd.Series(dtype=np.float64), "currency": pd.Series(dtype=object)})
    arguments = (locale, default_currency, mode, errors, threads, tuple(options.items()))
    return _read_partitions(_read_any_partition, column, meta, errors, arguments)
