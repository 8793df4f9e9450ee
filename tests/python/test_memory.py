"""paragraphs() streams: a document of 100 MB is read with far less memory than its size."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

import pytest

from conftest import generate

CHILD = """
import resource, sys, vs_m11
document = vs_m11.read(sys.argv[1])
paragraphs = sum(1 for _ in document.paragraphs())
print(paragraphs, document.summary["paragraphs"], resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


@pytest.mark.large
@pytest.mark.parametrize("source", ["path", "pipe"])
def test_a_100_mb_document_streams_under_100_mb(tmp_path: Path, source: str) -> None:
    path = generate("prose", "100M", 1, tmp_path / "big.m11")
    assert path.stat().st_size >= 100 * 1024 * 1024
    if source == "path":
        child = subprocess.run([sys.executable, "-c", CHILD, str(path)], capture_output=True, text=True)
    else:
        # A stream that is no regular file is kept in a temporary file, not in memory.
        code = CHILD.replace("vs_m11.read(sys.argv[1])", "vs_m11.read(sys.stdin.buffer)")
        with subprocess.Popen(["cat", str(path)], stdout=subprocess.PIPE) as cat:
            child = subprocess.run([sys.executable, "-c", code], stdin=cat.stdout, capture_output=True, text=True)
    assert child.returncode == 0, child.stderr
    records, paragraphs, peak_kb = map(int, child.stdout.split())
    assert records >= paragraphs > 10000
    assert peak_kb < 100 * 1024
