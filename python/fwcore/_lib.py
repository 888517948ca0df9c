"""Finding and loading libFwCore.so.1 and libfwpanel.so.1, with their prototypes.

The libraries are looked for, in order: in the folder that FWCORE_LIBDIR names; in the
build tree this package sits in (build/lib beside python/); then where the system's
dynamic loader finds them (the installed package's multiarch folder).
"""

import ctypes
import os
import pathlib

MAJOR = 1  # the major version of the C interfaces this package speaks

FWCORE_NAME = "libFwCore.so.1"
FWPANEL_NAME = "libfwpanel.so.1"

LOG_CALLBACK = ctypes.CFUNCTYPE(
    None, ctypes.c_ssize_t, ctypes.POINTER(ctypes.c_int), ctypes.c_char_p,
    ctypes.c_char_p, ctypes.c_char_p)


class LibraryError(ImportError):
    """The libraries cannot be found, or they are of another major version."""


def _candidates(name):
    folder = os.environ.get("FWCORE_LIBDIR")
    if folder:
        return [str(pathlib.Path(folder) / name)]
    tree = pathlib.Path(__file__).resolve().parents[2] / "build" / "lib" / name
    found = [str(tree)] if tree.exists() else []
    return found + [name]


def _load(name):
    errors = []
    for path in _candidates(name):
        try:
            # Global, so that libfwpanel's need of libFwCore.so.1 is met by the same copy.
            return ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL)
        except OSError as e:
            errors.append(str(e))
    raise LibraryError(f"cannot load {name} (set FWCORE_LIBDIR to its folder): "
                       + "; ".join(errors))


def _declare(lib, table):
    for name, restype, argtypes in table:
        f = getattr(lib, name)
        f.restype = restype
        f.argtypes = argtypes


_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_char_pp = ctypes.POINTER(ctypes.c_char_p)

FWCORE_PROTOTYPES = [
    ("fwcore_GetVersion", ctypes.c_char_p, []),
    ("fwcore_GetVersionNumber", ctypes.c_int, []),
    ("fwcore_GetParamCount", ctypes.c_int, []),
    ("fwcore_GetParamInfo", ctypes.c_int,
     [ctypes.c_int, _c_char_pp, _c_char_pp, _c_int_p, _c_int_p, _c_int_p, _c_int_p]),
    ("fwcore_GetParamValue", ctypes.c_int, [ctypes.c_int]),
    ("fwcore_GetEeByte", ctypes.c_int, [ctypes.c_int]),
    ("fwcore_GetRtcTime", ctypes.c_int64, []),
]

FWPANEL_PROTOTYPES = [
    ("fwpanel_GetVersion", ctypes.c_char_p, []),
    ("fwpanel_Open", ctypes.c_void_p,
     [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]),
    ("fwpanel_Close", None, [ctypes.c_void_p]),
    ("fwpanel_Step", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p,
                                    ctypes.c_int]),
    ("fwpanel_GetMessage", ctypes.c_char_p, [ctypes.c_void_p]),
    ("fwpanel_GetNow", ctypes.c_int64, [ctypes.c_void_p]),
    ("fwpanel_IsOn", ctypes.c_int, [ctypes.c_void_p]),
    ("fwpanel_GetDisplay", ctypes.c_char_p, [ctypes.c_void_p]),
    ("fwpanel_GetLampCount", ctypes.c_int, []),
    ("fwpanel_GetLampName", ctypes.c_char_p, [ctypes.c_int]),
    ("fwpanel_GetLamp", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
    ("fwpanel_GetSetting", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, _c_int_p]),
    ("fwpanel_GetClock", None, [ctypes.c_void_p, _c_int_p]),
    ("fwpanel_GetConfigPath", ctypes.c_char_p, [ctypes.c_void_p]),
    ("fwpanel_ReadLog", ctypes.c_int, [ctypes.c_void_p, LOG_CALLBACK, ctypes.c_ssize_t]),
    ("fwpanel_FormatParam", ctypes.c_char_p, [ctypes.c_int, ctypes.c_int]),
]

_loaded = {}


def libraries():
    """(libFwCore, libfwpanel), loaded once and checked for their major version."""
    if not _loaded:
        core = _load(FWCORE_NAME)
        _declare(core, FWCORE_PROTOTYPES)
        panel = _load(FWPANEL_NAME)
        _declare(panel, FWPANEL_PROTOTYPES)
        core_major = core.fwcore_GetVersionNumber() // 10000
        if core_major != MAJOR:
            raise LibraryError(f"{FWCORE_NAME} is version {core.fwcore_GetVersion().decode()},"
                               f" this package speaks version {MAJOR}")
        panel_version = panel.fwpanel_GetVersion().decode()
        if panel_version != core.fwcore_GetVersion().decode():
            raise LibraryError(f"{FWPANEL_NAME} {panel_version} and {FWCORE_NAME} "
                               f"{core.fwcore_GetVersion().decode()} are of different builds")
        _loaded["core"], _loaded["panel"] = core, panel
    return _loaded["core"], _loaded["panel"]
