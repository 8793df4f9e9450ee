"""The wheel carries both libraries, and installed alone it converts as the build tree does."""

from __future__ import annotations

import os
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

from conftest import ROOT, SAMPLES, m11view

pytest.importorskip("setuptools", reason="python3-setuptools is not installed")
pytest.importorskip("wheel", reason="python3-wheel is not installed")
pytest.importorskip("pip", reason="python3-pip is not installed")

CHILD = """
import sys, vs_m11
print(vs_m11.library_path())
sys.stdout.flush()
sys.stdout.buffer.write(vs_m11.convert(sys.argv[1], "plain").encode())
"""


def test_the_wheel_carries_the_libraries_and_works_alone(tmp_path: Path) -> None:
    library_dir = Path(os.environ["VS_M11_LIBRARY"]).parent if "VS_M11_LIBRARY" in os.environ else ROOT / "build" / "lib"
    # A copy of the package's sources, so that the build leaves the tree as it was.
    subprocess.run(["cp", "-r", str(ROOT / "python"), str(tmp_path / "src")], check=True)
    subprocess.run(["rm", "-rf", str(tmp_path / "src" / "build")], check=True)
    env = {**os.environ, "VS_M11_LIBRARY_DIR": str(library_dir)}
    subprocess.run([sys.executable, "-m", "pip", "wheel", "--quiet", "--no-build-isolation", "--no-deps",
                    "--no-index", "-w", str(tmp_path / "dist"), str(tmp_path / "src")], check=True, env=env)
    [wheel] = (tmp_path / "dist").glob("vs_m11-*.whl")
    assert wheel.name.endswith("-py3-none-linux_x86_64.whl")
    names = zipfile.ZipFile(wheel).namelist()
    assert {Path(n).name for n in names if "/_lib/" in n} == {"libm11convert.so.1", "libvs_m11.so"}

    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-deps", "--no-index",
                    "--target", str(tmp_path / "site"), str(wheel)], check=True)
    alone = {k: v for k, v in os.environ.items() if k not in ("VS_M11_LIBRARY", "PYTHONPATH", "M11VIEW_FILTER")}
    alone["PYTHONPATH"] = str(tmp_path / "site")
    child = subprocess.run([sys.executable, "-c", CHILD, str(SAMPLES[0])], capture_output=True, env=alone,
                           cwd=tmp_path, check=True)
    loaded, _, text = child.stdout.partition(b"\n")
    assert Path(loaded.decode()).is_relative_to(tmp_path / "site")
    assert text == m11view("--format=plain", SAMPLES[0]).stdout
