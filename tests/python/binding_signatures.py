"""Reads the registered argument names and docstrings from the binding layer's __doc__ text.

Only names and the registered text are compared; the binding layer's spelling of types and
defaults is never pinned.
"""


def _argument_names(signature):
    """Names of the arguments of one signature line "name(a: T, b: U = d) -> R"."""
    args, current, depth = [], "", 0
    for ch in signature[signature.index("(") + 1:]:
        if ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            if depth == 0:
                break
            depth -= 1
        if ch == "," and depth == 0:
            args.append(current)
            current = ""
            continue
        current += ch
    if current.strip():
        args.append(current)
    return [a.split(":")[0].strip() for a in args]


def overloads(function):
    """[(argument names, registered docstring)] for each overload, in registration order."""
    doc = function.__doc__
    if doc.startswith(function.__name__ + "(*args, **kwargs)\nOverloaded function."):
        parts = doc.split("\n\n")[1:]
        result = []
        for part in parts:
            line, _, text = part.partition("\n")
            if line[:1].isdigit():
                result.append((_argument_names(line), ""))
            elif result:
                result[-1] = (result[-1][0], (result[-1][1] + "\n\n" + part).strip())
        return result
    line, _, text = doc.partition("\n")
    return [(_argument_names(line), text.strip())]


def signature(function):
    """(argument names, registered docstring) of a function with a single overload."""
    (only,) = overloads(function)
    return only
