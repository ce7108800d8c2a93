#!/usr/bin/env python3
"""Writes a seed corpus for url_fuzz from urltestdata.json: one file per case, the input
alone or, when the case has a base, the input, a newline and the base; and two long hosts.

    tests/fuzz/url_corpus.py tests/data/wpt/urltestdata.json /tmp/url-corpus
"""
import json
import pathlib
import sys


def main() -> None:
    data_file, out_dir = sys.argv[1], pathlib.Path(sys.argv[2])
    out_dir.mkdir(parents=True, exist_ok=True)
    cases = [case for case in json.loads(pathlib.Path(data_file).read_text("utf-8"))
             if isinstance(case, dict)]
    for number, case in enumerate(cases):
        text = case["input"] if case.get("base") is None else case["input"] + "\n" + case["base"]
        (out_dir / f"case-{number:04d}").write_bytes(text.encode("utf-8", "surrogatepass"))
    # Hosts long enough for IDNA to go through ICU in runs of labels, one of them a Bidi domain.
    long_hosts = ["https://" + "\u00e9." * 600 + "example/",
                  "https://" + "a0." * 400 + "\u05d0\u00e9/"]
    for number, text in enumerate(long_hosts):
        (out_dir / f"long-host-{number}").write_bytes(text.encode("utf-8"))
    print(f"{len(cases) + len(long_hosts)} seeds in {out_dir}")


if __name__ == "__main__":
    main()
