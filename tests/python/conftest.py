"""Shared fixtures of the Python package's tests: the programs, the samples,
generated and damaged documents, and m11view's outputs of them.

CTest sets M11VIEW, M11GEN, VS_M11_SAMPLES, VS_M11_LIBRARY and PYTHONPATH
(tests/python/CMakeLists.txt); run by hand, the build tree's are used.
"""

from __future__ import annotations

import os
import random
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"
# ODT packages carry the time of their making: one fixed time makes the
# library's and m11view's alike, byte for byte.
os.environ["SOURCE_DATE_EPOCH"] = "1700000000"

M11VIEW = Path(os.environ.get("M11VIEW", BUILD / "bin" / "m11view"))
M11GEN = Path(os.environ.get("M11GEN", BUILD / "bin" / "python_test_m11gen"))
SAMPLES = sorted(Path(os.environ.get("VS_M11_SAMPLES", ROOT / "samples")).glob("*.m11"))
KINDS = ("prose", "escapes", "commands", "office")


def m11view(*args: object, check: bool = True) -> subprocess.CompletedProcess:
    """m11view run with `args`; its standard output as bytes."""
    return subprocess.run([str(M11VIEW), *map(str, args)], capture_output=True, check=check)


def m11view_json_records(path: Path) -> list[str]:
    """The lines of m11view --format=json PATH."""
    return m11view("--format=json", path, check=False).stdout.decode("utf-8").splitlines()


def generate(kind: str, size: str, seed: int, out: Path) -> Path:
    subprocess.run([str(M11GEN), kind, size, str(seed), str(out)], check=True)
    return out


@pytest.fixture(scope="session")
def samples() -> list[Path]:
    assert SAMPLES, "no samples/*.m11"
    return SAMPLES


@pytest.fixture(scope="session")
def generated(tmp_path_factory: pytest.TempPathFactory) -> list[Path]:
    """200 generated documents of every kind, 1 to 24 KB."""
    folder = tmp_path_factory.mktemp("generated")
    return [generate(KINDS[i % 4], f"{1 + (i * 7) % 24}K", 1000 + i, folder / f"doc{i:03}.m11") for i in range(200)]


@pytest.fixture(scope="session")
def damaged(tmp_path_factory: pytest.TempPathFactory, samples: list[Path]) -> list[Path]:
    """Samples and generated documents cut off at many places, bytes flipped, and files that are no documents."""
    folder = tmp_path_factory.mktemp("damaged")
    rng = random.Random(11)
    out = []
    sources = list(samples) + [generate(k, "12K", 7, folder / f"source-{k}.m11") for k in KINDS]
    for source in sources:
        data = source.read_bytes()
        for n, cut in enumerate((0, 1, 499, 500, 501, 900, len(data) // 2, len(data) - 1)):
            out.append(folder / f"{source.stem}-cut{n}.m11")
            out[-1].write_bytes(data[:cut])
        flipped = bytearray(data)
        for _ in range(40):
            flipped[rng.randrange(len(flipped))] = rng.randrange(256)
        out.append(folder / f"{source.stem}-flipped.m11")
        out[-1].write_bytes(bytes(flipped))
    out.append(folder / "text.m11")
    out[-1].write_bytes(b"Not a document at all.\n" * 100)
    out.append(folder / "random.m11")
    out[-1].write_bytes(bytes(rng.randrange(256) for _ in range(5000)))
    return out


def pytest_configure(config: pytest.Config) -> None:
    config.addinivalue_line("markers", "large: a case on a document of 100 MB (a few seconds; run with the rest)")
