import os
from typing import Any, Iterable, Literal, Sequence, TypedDict, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

__version__: str

Mode = Literal["strict", "lenient", "auto", "automatic"]
Errors = Literal["coerce", "raise"]
Field = str | bytes
Fields = Sequence[Field | None] | npt.NDArray[Any] | Iterable[Field | None]

class Error(Exception): ...
class InputFormatError(Error): ...

class UnknownInputFormat(InputFormatError):
    suggestions: list[str]
    def __init__(self, message: str, suggestions: Iterable[str] = ...) -> None: ...

class LocaleError(Error): ...

class ReadError(Error, ValueError):
    position: int
    label: Any
    field: Any
    reason: str
    def __init__(self, message: str, position: int, label: Any, field: Any, reason: str) -> None: ...

class FormatInfo(TypedDict):
    name: str
    currency: str
    module: str
    min_width: int
    max_width: int
    default_width: int
    default_decimals: int

class Convention(TypedDict):
    item: int
    member: str
    status: int
    text: str

class NumericCall(TypedDict):
    text: str
    w: int
    d: int
    status: int
    stored: float

class TranscoderCall(TypedDict):
    code_point: int
    status: int
    bytes: bytes


class Step(TypedDict):
    stage: str
    item: str
    content: str | None
    bytes: bytes | None
    status: int | None

class Explanation(TypedDict):
    input_format: str
    locale: str
    encoding: str
    field: str
    field_bytes: bytes
    field_size: int
    w: int
    d: int
    conventions: list[Convention]
    transcoder_calls: list[TranscoderCall]
    symbol_known: bool
    symbol_stripped: bool
    symbol: str
    symbol_bytes: bytes
    mode: Mode
    settings: str
    steps: list[Step]
    prepared: str
    guard_reason: str
    numeric_calls: list[NumericCall]
    status: int
    value: float
    missing: Literal["none", "empty", "no_number", "refused"]

def configure(module_path: str | os.PathLike[str] | None = ...,
              locale_path: str | os.PathLike[str] | None = ...) -> None: ...

@overload
def read(values: Field, input_format: str, locale: str | None = ..., *, mode: Mode = "lenient",
         errors: Errors = ..., threads: int = 1, **options: bool) -> float: ...
@overload
def read(values: pd.Series, input_format: str, locale: str | None = ..., *, mode: Mode = "lenient",
         errors: Errors = ..., threads: int = 1, **options: bool) -> pd.Series: ...
@overload
def read(values: Fields, input_format: str, locale: str | None = ..., *, mode: Mode = "lenient",
         errors: Errors = ..., threads: int = 1, **options: bool) -> npt.NDArray[np.float64]: ...

@overload
def read_minor_units(values: Field, input_format: str, locale: str | None = ..., *,
                     mode: Mode = "lenient", errors: Errors = ..., threads: int = 1, **options: bool) -> int | None: ...
@overload
def read_minor_units(values: pd.Series, input_format: str, locale: str | None = ..., *,
                     mode: Mode = "lenient", errors: Errors = ..., threads: int = 1, **options: bool) -> pd.Series: ...
@overload
def read_minor_units(values: Fields, input_format: str, locale: str | None = ..., *,
                     mode: Mode = "lenient", errors: Errors = ..., threads: int = 1,
                     **options: bool) -> np.ma.MaskedArray[Any, np.dtype[np.int64]]: ...

def explain(field: Field, input_format: str, locale: str | None = ..., *, mode: Mode = "lenient",
            **options: bool) -> Explanation: ...

def formats() -> list[FormatInfo]: ...

class AnyStep(TypedDict):
    stage: str
    item: str
    content: str | None
    bytes: bytes | None
    status: None

class AnyExplanation(TypedDict):
    steps: list[AnyStep]
    value: float
    missing: Literal["none", "empty", "no_number", "refused"]
    currency: str | None
    input_format: str
    forms: list[str]
    candidates: list[str]
    decided_by: str
    refusal: str
    locale: str | None
    default_currency: str

AnyMode = Literal["lenient", "auto", "automatic"]

@overload
def read_any(values: Field, locale: str | None = ..., *, default_currency: str | None = ...,
             mode: AnyMode = "lenient", errors: Errors = ..., threads: int = 1, **options: bool) -> tuple[float, str | None]: ...
@overload
def read_any(values: pd.Series, locale: str | None = ..., *, default_currency: str | None = ...,
             mode: AnyMode = "lenient", errors: Errors = ..., threads: int = 1, **options: bool) -> pd.DataFrame: ...
@overload
def read_any(values: Fields, locale: str | None = ..., *, default_currency: str | None = ...,
             mode: AnyMode = "lenient", errors: Errors = ..., threads: int = 1,
             **options: bool) -> tuple[npt.NDArray[np.float64], npt.NDArray[np.object_]]: ...

def explain_any(field: Field, locale: str | None = ..., *, default_currency: str | None = ...,
                mode: AnyMode = "lenient", **options: bool) -> AnyExplanation: ...
