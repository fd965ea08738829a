import os
import subprocess
import sys

import conftest
import libPyGraphApi


def test_module_has_no_docstring():
    assert libPyGraphApi.__doc__ is None
    assert libPyGraphApi.__name__ == "libPyGraphApi"


def test_import_does_not_import_numpy():
    code = "import sys, libPyGraphApi; print('numpy' in sys.modules)"
    env = dict(os.environ, PYTHONPATH=str(conftest.MODULE_DIR))
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                         check=True)
    assert out.stdout.strip() == "False"


def test_function_docstrings_start_with_signature():
    doc = libPyGraphApi.is_int_dtype.__doc__
    first, _, rest = doc.partition("\n")
    assert first.startswith("is_int_dtype(arg0: ")
    assert first.endswith(") -> bool")
    assert rest.strip() == "Whether a datatype is an unquantized integer type"
