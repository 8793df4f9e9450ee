"""Builds the vs_m11 package with the two shared libraries it binds inside it.

The libraries are taken from the project's build tree (../build/lib, or the
directory named by VS_M11_LIBRARY_DIR) and copied into vs_m11/_lib/, where
the package looks first. The wheel holds native code, so it is tagged for
linux_x86_64; it holds no Python extension, so any Python 3 can load it.
"""

import os
import shutil
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

HERE = Path(__file__).resolve().parent
LIBRARIES = {"libm11convert.so.1": "libm11convert.so.1", "libvs_m11.so": "libvs_m11.so"}


def library_dir() -> Path:
    named = os.environ.get("VS_M11_LIBRARY_DIR")
    return Path(named) if named else HERE.parent / "build" / "lib"


class BuildWithLibraries(build_py):
    """build_py that also copies the conversion library and the filter into the package."""

    def run(self) -> None:
        super().run()
        source = library_dir()
        target = Path(self.build_lib) / "vs_m11" / "_lib"
        target.mkdir(parents=True, exist_ok=True)
        for name, bundled in LIBRARIES.items():
            library = source / name
            if not library.exists():
                raise SystemExit(f"{library} is missing: build the project first (make), "
                                 "or name the libraries' directory with VS_M11_LIBRARY_DIR")
            # The real file, not the link, under the name the loader asks for.
            shutil.copyfile(library.resolve(), target / bundled)


class PlatformWheel(bdist_wheel):
    """A wheel for this platform and any Python 3: native libraries, no extension module."""

    def finalize_options(self) -> None:
        super().finalize_options()
        self.root_is_pure = False

    def get_tag(self) -> tuple:
        return "py3", "none", "linux_x86_64"


setup(cmdclass={"build_py": BuildWithLibraries, "bdist_wheel": PlatformWheel})
