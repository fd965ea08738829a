"""Makes the built extension module importable without installing it.

The build folder is ZIL_BUILD_DIR when set, else build/ at the repository root.
"""
import os
import pathlib
import sys

_ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD_DIR = pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build"))
MODULE_DIR = BUILD_DIR / "python"
sys.path.insert(0, str(MODULE_DIR))
