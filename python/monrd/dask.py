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

from ._reading import _DEFAULT_MODE
from ._reading import read as _read
from ._reading import read_minor_units as _read_minor_units


def _read_partition(partition, input_format, locale, mode, errors, bank_markers):
    return _read(partition, input_format, locale, mode=mode, errors=errors,
                 bank_markers=bank_markers)


def _read_minor_partition(partition, input_format, locale, mode, errors, bank_markers):
    return _read_minor_units(partition, input_format, locale, mode=mode, errors=errors,
                             bank_markers=bank_markers)


def read(column, input_format, locale=None, *, mode=_DEFAULT_MODE, errors="coerce", bank_markers=False):
    """monrd.read over a dask Series, lazily: a float64 dask Series with the same divisions.

    Arguments are those of monrd.read, guarded by default (mode="lenient"; mode="strict" for
    the host's read). With errors="raise" the ReadError comes when the result is computed,
    from the first partition that has a failing field.
    """
    return column.map_partitions(_read_partition, input_format, locale, mode, errors,
                                 bank_markers, meta=pd.Series(dtype=np.float64, name=column.name))


def read_minor_units(column, input_format, locale=None, *, mode=_DEFAULT_MODE, errors="coerce",
                     bank_markers=False):
    """monrd.read_minor_units over a dask Series, lazily: an "Int64" dask Series, guarded by
    default as monrd.read_minor_units is."""
    return column.map_partitions(_read_minor_partition, input_format, locale, mode, errors,
                                 bank_markers, meta=pd.Series(dtype="Int64", name=column.name))
