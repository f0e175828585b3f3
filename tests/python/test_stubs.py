"""The type stubs name everything the module offers, and everything has a docstring."""

import ast
import inspect
import pathlib

import qv7x
from qv7x import _qv7x

STUB = pathlib.Path(_qv7x.__file__).with_name("_qv7x.pyi")


def stub_names():
    tree = ast.parse(STUB.read_text())
    names = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)} | {
                n.target.id for n in node.body if isinstance(n, ast.AnnAssign)
            }
    return names


def public(cls):
    return {n for n in vars(cls) if not n.startswith("__") or n in ("__enter__", "__exit__")}


def test_the_stubs_name_every_class_and_member():
    stubs = stub_names()
    for name in qv7x.__all__:
        cls = getattr(qv7x, name)
        assert name in stubs, name
        if name in ("Board", "Resistors"):
            assert public(getattr(_qv7x, name)) <= stubs[name], name


def test_every_public_member_has_a_docstring():
    for cls in (qv7x.Board, qv7x.Resistors):
        for name in public(cls) - {"__enter__", "__exit__"}:
            if name.startswith("_"):
                continue
            member = inspect.getattr_static(cls, name)
            assert inspect.getdoc(member), f"{cls.__name__}.{name}"
    assert "monitor" in vars(qv7x.Board) and qv7x.Board.monitor.__doc__
