"""Python package figures for bench/run_bench.sh: vs_m11 against m11view.

    python3 bench/python_bench.py BIN WORK RUNS

prints table rows (| measure | figure | target | met |):
  - per-document cost of vs_m11.convert over 2,000 documents of 20 KB
    against m11view's in-process cost per document (m11view -j 1 over the
    same files, less one process start, measured as m11view on one file);
  - vs_m11.convert on 8 threads against m11view -j 8;
  - vs_m11.dask.convert_folder on a LocalCluster of 4 workers against
    m11view -r -j 4.
"""

from __future__ import annotations

import os
import shutil
import statistics
import subprocess
import sys
import time
import threading
from pathlib import Path

BIN, WORK, RUNS = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python"))
os.environ.setdefault("VS_M11_LIBRARY", str(BIN.parent / "lib" / "libm11convert.so.1"))

import vs_m11  # noqa: E402

DOCUMENTS = 2000
FORMAT = "plain"


def row(measure: str, figure: str, target: str = "", met: str = "") -> None:
    print(f"| {measure} | {figure} | {target} | {met} |")


def median_seconds(run, runs: int = RUNS) -> float:
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def m11view(*args: str) -> None:
    subprocess.run([str(BIN / "m11view"), *args], check=True, stdout=subprocess.DEVNULL)


def fresh(folder: Path) -> Path:
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def make_documents(folder: Path) -> list[Path]:
    folder.mkdir(parents=True, exist_ok=True)
    kinds = ("prose", "escapes", "commands", "office")
    paths = []
    for i in range(DOCUMENTS):
        path = folder / f"doc{i:04}.m11"
        subprocess.run([os.environ.get("M11GEN", str(BIN / "m11gen")), kinds[i % 4], "20K", str(500 + i), str(path)], check=True)
        paths.append(path)
    return paths


def convert_all(paths: list[Path]) -> None:
    for path in paths:
        vs_m11.convert(path, FORMAT)


def per_document(paths: list[Path]) -> None:
    out = WORK / "m11view-out"
    start_cost = median_seconds(lambda: m11view(f"--format={FORMAT}", str(paths[0])), RUNS * 3)
    batch = median_seconds(lambda: m11view(f"--format={FORMAT}", "-j", "1", "-o", str(fresh(out)), *map(str, paths)))
    view = (batch - start_cost) / len(paths)
    python = median_seconds(lambda: convert_all(paths)) / len(paths)
    ratio = python / view
    row(f"vs_m11.convert per document, {DOCUMENTS} × 20 KB, {FORMAT} ({python * 1e6:.0f} µs vs m11view's "
        f"{view * 1e6:.0f} µs without its process start)", f"{ratio:.2f}", "≤ 1.5", "yes" if ratio <= 1.5 else "**no**")

    # m11view -o writes a file per document: the same work from Python.
    def to_files() -> None:
        folder = fresh(WORK / "python-out")
        for path in paths:
            vs_m11.convert_file(path, folder / f"{path.stem}.plain.txt")

    files = median_seconds(to_files) / len(paths)
    row(f"vs_m11.convert_file per document / m11view -o's, {DOCUMENTS} × 20 KB, {FORMAT} "
        f"({files * 1e6:.0f} µs vs {view * 1e6:.0f} µs)", f"{files / view:.2f}", "≤ 1.5",
        "yes" if files / view <= 1.5 else "**no**")


def threads(paths: list[Path]) -> None:
    out = WORK / "m11view-out"

    def eight_threads() -> None:
        # Each thread takes every eighth file: no queue of futures between them.
        workers = [threading.Thread(target=convert_all, args=(paths[i::8],)) for i in range(8)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()

    python = median_seconds(eight_threads)
    view = median_seconds(lambda: m11view(f"--format={FORMAT}", "-j", "8", "-o", str(fresh(out)), *map(str, paths)))
    one = median_seconds(lambda: convert_all(paths))
    row(f"vs_m11.convert on 8 threads / m11view -j 8, {DOCUMENTS} × 20 KB ({python:.3f} s vs {view:.3f} s; "
        f"1 thread {one:.3f} s, {one / python:.1f}× speed-up)", f"{python / view:.2f}", "", "")


def cluster(paths: list[Path]) -> None:
    import distributed

    import vs_m11.dask

    tree = paths[0].parent
    with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as local, distributed.Client(local) as client:
        vs_m11.dask.convert_folder(tree, fresh(WORK / "warm"), "odt", client=client)
        python = median_seconds(lambda: vs_m11.dask.convert_folder(tree, fresh(WORK / "dask-out"), "odt",
                                                                   client=client))
    view = median_seconds(lambda: m11view("--format=odt", "-r", "-j", "4", "-o", str(fresh(WORK / "m11view-out")),
                                          str(tree)))
    ratio = python / view
    row(f"vs_m11.dask.convert_folder on LocalCluster(4) / m11view -r -j 4, ODT, {DOCUMENTS} × 20 KB "
        f"({python:.3f} s vs {view:.3f} s)", f"{ratio:.2f}", "≤ 1.5", "yes" if ratio <= 1.5 else "**no**")


def main() -> None:
    paths = make_documents(WORK / "python-docs")
    convert_all(paths[:50])  # loads the library and warms the page cache
    per_document(paths)
    threads(paths)
    try:
        cluster(paths)
    except ImportError:
        row("vs_m11.dask.convert_folder / m11view -r -j 4", "python3-distributed not installed", "≤ 1.5", "-")


if __name__ == "__main__":
    main()
