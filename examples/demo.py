"""Example converter flow: imports the IR module and lists the runtime data types.

Run with `make demo`, which sets up the machine, builds the module and runs this file.
"""
import os
import pathlib
import sys

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi as ir  # noqa: E402


def data_type_class(dtype):
    """The class of a runtime data type, as the module's predicates tell it."""
    if ir.is_float_dtype(dtype):
        return "float"
    if ir.is_int_dtype(dtype):
        return "integer"
    if ir.is_signed_quant_dtype(dtype):
        return "signed quantized"
    if ir.is_unsigned_quant_dtype(dtype):
        return "unsigned quantized"
    return "other"


def main():
    print(f"{'data type':<30} {'code':>10} {'bits':>5}  class")
    for name, dtype in ir.Zil_DataType_t.__members__.items():
        print(f"{name:<30} {int(dtype):#10x} {ir.get_dtype_bw(dtype):>5}  {data_type_class(dtype)}")


if __name__ == "__main__":
    main()
