"""Mass 11 collections on Dask: paragraph records as a bag, and folders converted on a cluster.

    import vs_m11.dask
    bag = vs_m11.dask.read_m11("archive/")          # a folder, walked like m11view -r
    frame = vs_m11.dask.to_dataframe(bag).compute()
    report = vs_m11.dask.convert_folder("archive", "out", format="odt", client=client)

Each task converts whole files with vs_m11, which releases the GIL while
the library works: threads of one worker convert in parallel.
"""

from __future__ import annotations

import base64
import errno
import fnmatch
import glob as glob_module
import hashlib
import os
import stat
from dataclasses import dataclass, field
from typing import Any, Iterable, Iterator, Optional, Sequence, Union

import dask
import dask.bag

from . import _calls, _native
from ._document import Document, refuse_overwriting_input
from ._errors import Error
from ._options import OUTPUT_EXTENSIONS, ConversionOptions
from ._source import Input, display_name

Paths = Union[str, "os.PathLike[str]", Sequence[Union[str, "os.PathLike[str]"]]]

# Files per task of a bag: enough that a task's scheduling costs little
# beside its conversions, few enough that every worker gets some.
_TASKS_PER_CORE = 4


# ---- walking a tree as m11view -r does ---------------------------------------

@dataclass
class _Entry:
    """A file that the walk found: to convert (`reason` empty, or `problem` set) or passed over."""

    path: bytes
    mirror: bytes = b""
    problem: str = ""
    skip_reason: str = ""
    size: Optional[int] = None


def _pass_over_reason(name: bytes, include: Sequence[str], exclude: Sequence[str]) -> str:
    """Why -r leaves a file of this name out; empty when it converts it."""
    text = os.fsdecode(name)
    for pattern in exclude:
        if fnmatch.fnmatchcase(text, pattern):
            return f"its name matches --exclude={pattern}"
    if name.lower().endswith(b".m11") or any(fnmatch.fnmatchcase(text, p) for p in include):
        return ""
    return "its name does not end in .m11" if not include else "its name neither ends in .m11 nor matches --include"


def _kind_of(mode: int) -> str:
    if stat.S_ISFIFO(mode):
        return "a FIFO"
    if stat.S_ISSOCK(mode):
        return "a socket"
    if stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
        return "a device"
    return "not a regular file"


def _join(directory: bytes, name: bytes) -> bytes:
    return directory + name if directory.endswith(b"/") else directory + b"/" + name


def _mirror_root(tree: bytes) -> bytes:
    """The directory below DEST a tree is mirrored under: its base name."""
    trimmed = tree.rstrip(b"/") or b"/"
    base = trimmed.rsplit(b"/", 1)[-1]
    if base in (b".", b".."):
        base = os.path.basename(os.path.realpath(trimmed))
    return b"" if trimmed == b"/" else base


def _walk(root: bytes, include: Sequence[str], exclude: Sequence[str],
          skip_dir: Optional[tuple[int, int]] = None) -> list[_Entry]:
    """Every file of the tree at `root`, in the order of paths: links to directories are not followed."""
    found: list[_Entry] = []
    pending = [(root, _mirror_root(root), True)]
    visited: set[tuple[int, int]] = set()
    while pending:
        directory, mirror, is_root = pending.pop()
        try:
            flags = os.O_RDONLY | os.O_DIRECTORY | (0 if is_root else os.O_NOFOLLOW)
            fd = os.open(directory, flags)
        except OSError as error:
            found.append(_Entry(directory, mirror, problem=error.strerror or str(error)))
            continue
        try:
            own = os.fstat(fd)
            identity = (own.st_dev, own.st_ino)
            if identity == skip_dir or identity in visited:
                continue
            visited.add(identity)
            for entry in os.scandir(fd):
                _take_entry(directory, mirror, os.fsencode(entry.name), fd, include, exclude, found, pending)
        finally:
            os.close(fd)
    found.sort(key=lambda e: e.path)
    return found


def _take_entry(directory: bytes, mirror: bytes, name: bytes, dir_fd: int, include: Sequence[str],
                exclude: Sequence[str], found: list[_Entry], pending: list[tuple[bytes, bytes, bool]]) -> None:
    path = _join(directory, name)
    try:
        own = os.stat(name, dir_fd=dir_fd, follow_symlinks=False)
    except FileNotFoundError:
        return  # gone since the directory was read
    except OSError as error:
        found.append(_Entry(path, mirror, problem=error.strerror or str(error)))
        return
    if stat.S_ISDIR(own.st_mode):
        pending.append((path, mirror + b"/" + name if mirror else name, False))
        return
    target, link_error = own, None
    if stat.S_ISLNK(own.st_mode):
        try:
            target = os.stat(name, dir_fd=dir_fd)
        except OSError as error:
            link_error = error
    size = target.st_size if stat.S_ISREG(target.st_mode) else None
    if link_error is None and stat.S_ISLNK(own.st_mode) and stat.S_ISDIR(target.st_mode):
        found.append(_Entry(path, mirror, skip_reason="a symbolic link to a directory, not followed"))
        return
    reason = _pass_over_reason(name, include, exclude)
    if reason:
        found.append(_Entry(path, mirror, skip_reason=reason, size=size if link_error is None else None))
    elif link_error is not None:
        found.append(_Entry(path, mirror, problem=link_error.strerror or str(link_error)))
    elif stat.S_ISREG(target.st_mode):
        found.append(_Entry(path, mirror))
    else:
        found.append(_Entry(path, mirror, skip_reason=f"{_kind_of(target.st_mode)}, not read"))


def _as_bytes(path: "str | os.PathLike[str] | bytes") -> bytes:
    return os.fsencode(path)


def m11_files(paths: Paths, include: Sequence[str] = (), exclude: Sequence[str] = ()) -> list[str]:
    """The files that `paths` names: a folder's files walked like m11view -r, a glob's matches, or the list as given."""
    if isinstance(paths, (str, os.PathLike)):
        text = os.fspath(paths)
        if os.path.isdir(text):
            return [os.fsdecode(e.path) for e in _walk(_as_bytes(text), include, exclude)
                    if not e.skip_reason and not e.problem]
        if glob_module.has_magic(text):
            return sorted(glob_module.glob(text, recursive=True))
        return [text]
    return [os.fspath(p) for p in paths]


# ---- paragraph records as a bag --------------------------------------------

def _paragraphs_of(file: tuple[str, str], options: dict[str, Any]) -> Iterator[dict[str, Any]]:
    shown, path = file
    with Document(path, **options) as document:
        for record in document.paragraphs():
            record["path"] = shown
            yield record


def _bag_of_files(files: list[tuple[str, str]]) -> dask.bag.Bag:
    cores = os.cpu_count() or 1
    partitions = max(1, min(len(files), cores * _TASKS_PER_CORE))
    return dask.bag.from_sequence(files, npartitions=partitions) if files else dask.bag.from_sequence([], npartitions=1)


def read_m11(paths: Paths, *, include: Sequence[str] = (), exclude: Sequence[str] = (),
             **options: Any) -> dask.bag.Bag:
    """A bag of the paragraph records of every file of `paths`, each with "path", its file's path.

    paths: a list of files, a glob ("archive/**/*.m11"), or a folder, whose
    files are found as m11view -r finds them (names ending in .m11, or
    matching an `include` glob, less those matching an `exclude` glob).
    Options: strict and title, as for vs_m11.read. The records of one file
    stay together and in order.
    """
    # A worker's current directory is not the caller's: it opens the files
    # by absolute path, and the records show them as given.
    files = [(path, os.path.abspath(path)) for path in m11_files(paths, include, exclude)]
    return _bag_of_files(files).map(_paragraphs_of, options).flatten()


_SEPARATING_ITEMS = ("format", "begin_subdocument", "end_subdocument")
_SPECIAL_TEXT = {"tab": "\t", "nbsp": "\u00a0", "page_break": "\f"}
# White space as the summary counts words: ASCII's and the non-breaking space.
_WORD_SPACE = " \t\n\v\f\r\u00a0"


def paragraph_text(record: dict[str, Any]) -> str:
    """A paragraph record's words as the plain view has them (doc/json-lines.md)."""
    parts = []
    for item in record.get("content", ()):
        if "text" in item:
            parts.append(item["text"])
        elif any(key in item for key in _SEPARATING_ITEMS):
            parts.append(" ")
        elif "special" in item:
            parts.append(_SPECIAL_TEXT.get(item["special"], ""))
    return "".join(parts)


def word_count(text: str) -> int:
    """Words of `text`: runs of characters that are not white space, counted as the summary counts them."""
    count, in_word = 0, False
    for character in text:
        if character in _WORD_SPACE:
            in_word = False
        elif not in_word:
            count, in_word = count + 1, True
    return count


def _row(first: dict[str, Any], records: list[dict[str, Any]]) -> dict[str, Any]:
    text = "".join(paragraph_text(r) for r in records)
    subdocument = first.get("subdocument")
    return {
        "file": first.get("path"),
        "paragraph": first["index"],
        "subdocument": subdocument["kind"] if subdocument else None,
        "text": text,
        "characters": sum(len(i["text"]) for r in records for i in r.get("content", ()) if "text" in i),
        "words": word_count(text),
    }


def _rows(records: Iterable[dict[str, Any]]) -> list[dict[str, Any]]:
    """One row per paragraph: the records that continue a long paragraph join its first."""
    rows: list[dict[str, Any]] = []
    group: list[dict[str, Any]] = []
    for record in records:
        if group and record.get("continued") and (record["index"], record.get("path")) == (
                group[0]["index"], group[0].get("path")):
            group.append(record)
            continue
        if group:
            rows.append(_row(group[0], group))
        group = [record]
    if group:
        rows.append(_row(group[0], group))
    return rows


DATAFRAME_COLUMNS = {"file": "object", "paragraph": "int64", "subdocument": "object", "text": "object",
                     "characters": "int64", "words": "int64"}


def to_dataframe(bag: dask.bag.Bag) -> "dask.dataframe.DataFrame":
    """A Dask DataFrame of one row per paragraph of a read_m11 bag.

    Columns: file (the path), paragraph (its index), subdocument (None in the
    body, else "header", "footer", "footnote" or "comment"), text (its words
    as the plain view has them), characters and words (counted as the
    summary record counts them, so that they add up to its figures).
    """
    import dask.dataframe
    import pandas

    meta = pandas.DataFrame({name: pandas.Series(dtype=dtype) for name, dtype in DATAFRAME_COLUMNS.items()})
    return bag.map_partitions(_rows).to_dataframe(meta=meta)


# ---- converting a folder --------------------------------------------------

@dataclass
class _Job:
    """One file of a tree and where its output goes."""

    path: bytes
    output: Optional[bytes]
    dest: bytes
    mirror: bytes
    problem: str = ""
    options: dict[str, Any] = field(default_factory=dict)
    # Where the work is done: the paths above made absolute, since a
    # worker's current directory is not the caller's. The report shows them
    # as given.
    base: bytes = b""

    def here(self, path: bytes) -> bytes:
        return path if path.startswith(b"/") else self.base + b"/" + path


def _path_members(path: bytes) -> dict[str, Any]:
    shown = display_name(path)
    same = shown.encode("utf-8") == path
    return {"path": shown, "path_bytes": None if same else base64.b64encode(path).decode("ascii")}


def report_record(path: bytes, *, size: Optional[int] = None, sha256: Optional[str] = None,
                  looks_like_mass11: Optional[bool] = None, format_warning: Optional[str] = None,
                  output: Optional[bytes] = None, status: str = "failed", skip_reason: Optional[str] = None,
                  warnings: Sequence[str] = (), error: Optional[str] = None) -> dict[str, Any]:
    """One line of m11view --report, with its keys in its order."""
    return {**_path_members(path), "size": size, "sha256": sha256, "looks_like_mass11": looks_like_mass11,
            "format_warning": format_warning, "output": display_name(output) if output is not None else None,
            "status": status, "skip_reason": skip_reason, "warnings": list(warnings), "error": error}


def _size_on_disk(path: bytes) -> Optional[int]:
    try:
        own = os.stat(path)
    except OSError:
        return None
    return own.st_size if stat.S_ISREG(own.st_mode) else None


def _digest(path: bytes) -> tuple[Optional[str], Optional[int]]:
    """The SHA-256 of the file and its size; None, None where it cannot be read."""
    digest, size = hashlib.sha256(), 0
    try:
        with open(path, "rb", buffering=0) as file:
            while chunk := file.read(1024 * 1024):
                digest.update(chunk)
                size += len(chunk)
    except OSError:
        return None, None
    return digest.hexdigest(), size


def _make_mirror(dest: bytes, relative: bytes) -> None:
    """Makes DEST/relative one directory at a time; a link on the way is refused, not followed."""
    path = dest
    for part in [p for p in relative.split(b"/") if p]:
        path = path + b"/" + part
        try:
            os.mkdir(path)
            continue
        except FileExistsError:
            pass
        own = os.lstat(path)
        if stat.S_ISLNK(own.st_mode):
            raise Error(f"{display_name(path)}: cannot write here: a symbolic link, "
                        "not followed out of the output directory")
        if not stat.S_ISDIR(own.st_mode):
            raise NotADirectoryError(errno.ENOTDIR, os.strerror(errno.ENOTDIR), display_name(path))


def _convert_job(job: _Job, format: str) -> dict[str, Any]:
    """Converts one file of the tree and gives its report record; never raises for the file's own faults."""
    path = job.here(job.path)
    if job.problem:
        return report_record(job.path, size=_size_on_disk(path), error=job.problem)
    try:
        _make_mirror(job.here(job.dest), job.mirror)
    except (OSError, Error) as error:
        return report_record(job.path, size=_size_on_disk(path), error=str(error))
    source = Input(path=path, name=display_name(job.path))
    try:
        with source.open() as document:
            looks, reason = document.verdict()
    except OSError as error:
        return report_record(job.path, size=_size_on_disk(path), error=error.strerror)
    except Error as error:
        return report_record(job.path, size=_size_on_disk(path), error=error.message)
    sha256, size = _digest(path)
    verdict = {"size": size, "sha256": sha256, "looks_like_mass11": looks,
               "format_warning": None if looks else reason}
    assert job.output is not None
    try:
        refuse_overwriting_input(source, os.fsdecode(job.here(job.output)))
    except Error:
        return report_record(job.path, **verdict,
                             error=f"not converted: {display_name(job.output)} is one of the inputs")
    outcome = _calls.convert_to_path(source, ConversionOptions(format, **job.options), job.here(job.output))
    warnings = [text for _, text in outcome.warnings]
    if outcome.status != _native.M11_OK:
        errors = "; ".join(text for _, text in outcome.errors) or "the conversion failed"
        return report_record(job.path, **verdict, warnings=warnings, error=errors)
    return report_record(job.path, **verdict, output=job.output, status="warned" if warnings else "converted",
                         warnings=warnings)


def _convert_jobs(jobs: list[_Job], format: str) -> list[dict[str, Any]]:
    return [_convert_job(job, format) for job in jobs]


def _plan(src: bytes, dest: bytes, format: str, include: Sequence[str], exclude: Sequence[str],
          options: dict[str, Any]) -> list["_Job | dict[str, Any]"]:
    """The jobs of the tree, and the report records of the files passed over, in the order of paths."""
    try:
        own_dest = os.stat(dest)
        skip = (own_dest.st_dev, own_dest.st_ino)
    except OSError:
        skip = None
    extension = OUTPUT_EXTENSIONS[format].encode()
    planned: list["_Job | dict[str, Any]"] = []
    claimed: dict[bytes, bytes] = {}
    for entry in _walk(src, include, exclude, skip):
        if entry.skip_reason:
            planned.append(report_record(entry.path, size=entry.size, status="skipped",
                                         skip_reason=entry.skip_reason))
            continue
        base = entry.path.rsplit(b"/", 1)[-1]
        stem = base[:base.rfind(b".")] if base.rfind(b".") > 0 else base
        out_dir = dest + b"/" + entry.mirror if entry.mirror else dest
        output = out_dir + b"/" + stem + b"." + extension
        problem = entry.problem
        if not problem and output in claimed:
            problem = f"not converted: {display_name(output)} is the output of {display_name(claimed[output])}"
        claimed.setdefault(output, entry.path)
        planned.append(_Job(entry.path, output, dest, entry.mirror, problem, options, os.getcwdb()))
    return planned


def convert_folder(src: "str | os.PathLike[str]", dest: "str | os.PathLike[str]", format: str = "odt",
                   client: Any = None, *, include: Sequence[str] = (), exclude: Sequence[str] = (),
                   **options: Any) -> list[dict[str, Any]]:
    """Converts every document of the tree `src` into DEST/BASENAME/..., as m11view -r -o DEST does.

    The files are converted in parallel on `client` (a dask.distributed
    Client), or on Dask's local threaded scheduler without one. Returns one
    record per file, as m11view --report writes them: path, path_bytes,
    size, sha256, looks_like_mass11, format_warning, output, status
    ("converted", "warned", "failed", "skipped"), skip_reason, warnings,
    error. Options as for vs_m11.convert.
    """
    ConversionOptions(format, **options)  # a bad option fails here, not in every task
    src_bytes, dest_bytes = _as_bytes(src), _as_bytes(dest)
    if not os.path.isdir(src_bytes):
        error = errno.ENOTDIR if os.path.exists(src_bytes) else errno.ENOENT
        raise OSError(error, os.strerror(error), os.fsdecode(src))
    os.makedirs(dest_bytes, exist_ok=True)
    planned = _plan(src_bytes, dest_bytes, format, include, exclude, options)
    jobs = [p for p in planned if isinstance(p, _Job)]
    results = iter(_run(jobs, format, client))
    return [next(results) if isinstance(p, _Job) else p for p in planned]


def _run(jobs: list[_Job], format: str, client: Any) -> list[dict[str, Any]]:
    if not jobs:
        return []
    cores = sum(client.nthreads().values()) if client is not None else (os.cpu_count() or 1)
    per_task = max(1, len(jobs) // (cores * _TASKS_PER_CORE))
    chunks = [jobs[i:i + per_task] for i in range(0, len(jobs), per_task)]
    tasks = [dask.delayed(_convert_jobs)(chunk, format) for chunk in chunks]
    if client is not None:
        done = client.gather(client.compute(tasks))
    else:
        done = dask.compute(*tasks, scheduler="threads")
    return [record for chunk in done for record in chunk]
