import dask.dataframe as dd

from . import Errors, Mode

def read(column: dd.Series, input_format: str, locale: str | None = ..., *, mode: Mode = "lenient",
         errors: Errors = ..., threads: int = 1, **options: bool) -> dd.Series: ...
def read_minor_units(column: dd.Series, input_format: str, locale: str | None = ..., *,
                     mode: Mode = "lenient", errors: Errors = ..., threads: int = 1,
                     **options: bool) -> dd.Series: ...
def read_any(column: dd.Series, locale: str | None = ..., *, default_currency: str | None = ...,
             mode: Mode = "lenient", errors: Errors = ..., threads: int = 1,
             **options: bool) -> dd.DataFrame: ...
