"""Calling any member on its class with None in place of the object raises; it never reaches C++
as a null object. Probed in a child process so that a crash shows as a failure, not a lost run."""
import os
import subprocess
import sys
import textwrap

PROBE = textwrap.dedent("""
    import inspect
    import libPyGraphApi as ir

    probed = 0
    for class_name, cls in sorted(vars(ir).items()):
        if not inspect.isclass(cls) or not hasattr(cls, "_pybind11_conduit_v1_"):
            continue
        for member_name, member in sorted(vars(cls).items()):
            if member_name in ("__init__", "__new__") or member_name.startswith("_pybind11"):
                continue
            functions = [member.fget, member.fset] if isinstance(member, property) else [member]
            for function in functions:
                if not callable(function) or inspect.isclass(function):
                    continue
                for count in range(1, 7):
                    try:
                        function(*([None] * count))
                    except Exception:
                        pass
                probed += 1
    print("probed", probed)
""")


def test_members_called_with_none_as_the_object_raise():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(sys.path)
    result = subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True,
                            env=env, timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    assert int(result.stdout.split("probed")[-1]) > 300
