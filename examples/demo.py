"""Example converter flow."""
import os
import pathlib
import sys

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi  # noqa: E402

print("imported", libPyGraphApi.__name__)
