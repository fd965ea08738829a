import libPyGraphApi


def test_module_has_no_docstring():
    assert libPyGraphApi.__doc__ is None
