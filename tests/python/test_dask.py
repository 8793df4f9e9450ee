"""vs_m11.dask on a cluster of two worker processes: m11view's records, files and report."""

from __future__ import annotations

import json
import os
import subprocess
import sys
import shutil
from pathlib import Path

import pytest

pytest.importorskip("dask", reason="python3-dask is not installed")
distributed = pytest.importorskip("distributed", reason="python3-distributed is not installed")
pytest.importorskip("pandas", reason="python3-pandas is not installed")

import vs_m11.dask  # noqa: E402
from conftest import ROOT, SAMPLES, m11view, m11view_json_records  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        yield client


@pytest.fixture(scope="module")
def tree(tmp_path_factory: pytest.TempPathFactory, generated: list[Path], damaged: list[Path]) -> Path:
    """A folder of 200 generated documents in subfolders, damaged ones, a file to pass over and a link."""
    root = tmp_path_factory.mktemp("collection") / "archive"
    for i, path in enumerate(generated):
        (root / f"box{i % 5}").mkdir(parents=True, exist_ok=True)
        shutil.copyfile(path, root / f"box{i % 5}" / path.name)
    (root / "damaged").mkdir()
    for path in damaged[::6]:
        shutil.copyfile(path, root / "damaged" / path.name)
    (root / "readme.txt").write_text("not converted")
    (root / "elsewhere.m11").symlink_to(root / "box1")
    return root


def test_read_m11_gives_m11views_records_with_their_path(client, tree: Path) -> None:
    bag = vs_m11.dask.read_m11(tree)
    records = bag.compute()
    files = sorted({r["path"] for r in records})
    assert len(files) >= 200
    by_file: dict[str, list] = {}
    for record in records:
        by_file.setdefault(record.pop("path"), []).append(record)
    for file in files:
        assert by_file[file] == [json.loads(line) for line in m11view_json_records(Path(file))[1:-1]]


def test_read_m11_takes_a_list_and_a_glob(client, tree: Path) -> None:
    listed = vs_m11.dask.read_m11([str(p) for p in SAMPLES]).compute()
    assert {r["path"] for r in listed} == {str(p) for p in SAMPLES}
    globbed = vs_m11.dask.read_m11(str(tree / "box2" / "*.m11")).compute()
    assert {Path(r["path"]).parent.name for r in globbed} == {"box2"}


def test_read_m11_shows_relative_paths_as_given(client, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.chdir(SAMPLES[0].parent)
    records = vs_m11.dask.read_m11([SAMPLES[0].name]).compute()
    assert {r["path"] for r in records} == {SAMPLES[0].name}
    assert len(records) == len(m11view_json_records(SAMPLES[0])) - 2


def test_to_dataframe_adds_up_to_each_summary(client, tree: Path) -> None:
    frame = vs_m11.dask.to_dataframe(vs_m11.dask.read_m11(tree / "box0")).compute()
    assert list(frame.columns) == ["file", "paragraph", "subdocument", "text", "characters", "words"]
    totals = frame.groupby("file")[["characters", "words"]].sum()
    for file, row in totals.iterrows():
        summary = json.loads(m11view_json_records(Path(file))[-1])
        assert (row["characters"], row["words"]) == (summary["characters"], summary["words"]), file
        assert frame[frame.file == file].paragraph.nunique() == summary["paragraphs"]


def read_report(path: Path) -> list[dict]:
    return [json.loads(line) for line in path.read_text().splitlines()]


def files_under(folder: Path) -> dict[str, bytes]:
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


@pytest.mark.parametrize("format", ["odt", "plain"])
def test_convert_folder_gives_m11views_files_and_report(client, tree: Path, tmp_path: Path, format: str,
                                                        monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.chdir(tmp_path)  # the report's paths are as given: relative ones alike on both sides
    shutil.copytree(tree, "archive", symlinks=True)
    m11view("-r", f"--format={format}", "-o", "by-m11view", "--report=report.jsonl", "archive", check=False)
    records = vs_m11.dask.convert_folder("archive", "by-python", format, client=client)
    assert files_under(tmp_path / "by-python") == files_under(tmp_path / "by-m11view")
    expected = read_report(tmp_path / "report.jsonl")
    for record in expected:
        if record["output"]:
            record["output"] = record["output"].replace("by-m11view/", "by-python/", 1)
    assert records == expected
    statuses = {r["status"] for r in records}
    assert {"converted", "warned", "skipped"} <= statuses


def test_convert_folder_without_a_client(tmp_path: Path) -> None:
    (tmp_path / "in").mkdir()
    for sample in SAMPLES:
        shutil.copyfile(sample, tmp_path / "in" / sample.name)
    with pytest.raises(FileNotFoundError):
        vs_m11.dask.convert_folder(tmp_path / "missing", tmp_path / "out", "plain")
    with pytest.raises(NotADirectoryError):
        vs_m11.dask.convert_folder(SAMPLES[0], tmp_path / "out", "plain")
    records = vs_m11.dask.convert_folder(tmp_path / "in", tmp_path / "out", "plain")
    assert [r["status"] for r in records] == ["converted"] * len(SAMPLES)
    for sample in SAMPLES:
        assert (tmp_path / "out" / "in" / f"{sample.stem}.plain.txt").read_bytes() == \
            m11view("--format=plain", sample).stdout


def test_the_readme_example_runs(tmp_path: Path) -> None:
    readme = (ROOT / "README.md").read_text()
    section = readme[readme.index("## Mass 11 in data pipelines"):]
    example = section[section.index("```python\n") + len("```python\n"):]
    (tmp_path / "example.py").write_text(example[:example.index("```\n")])
    shutil.copytree(SAMPLES[0].parent, tmp_path / "samples")
    env = {**os.environ, "PYTHONPATH": os.pathsep.join([str(ROOT / "python"), os.environ.get("PYTHONPATH", "")])}
    run = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True, timeout=120,
                         env=env)
    assert run.returncode == 0, run.stderr
    assert "converted samples/letter.m11 out/samples/letter.odt []" in run.stdout
    assert (tmp_path / "letter.odt").read_bytes() == (tmp_path / "out" / "samples" / "letter.odt").read_bytes()
