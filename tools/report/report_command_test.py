"""qor-report as a shop runs it, on a demo shop with a kept month.

The CSV is read back by Python's csv module and every figure compared with
the printed reports of the same month; the chart is rendered with
pdftoppm and its labels read with pdftotext; the exit statuses of wrong
use. Exit 77 (skipped) when poppler's tools are missing.

usage: report_command_test.py QOR-REPORT QOR-SETUP
"""

import csv
import decimal
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPORT, SETUP = sys.argv[1], sys.argv[2]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(*arguments, env=None, expect=0):
    done = subprocess.run([REPORT, *arguments], capture_output=True, env=env)
    if done.returncode != expect:
        fail(f"{' '.join(arguments)}: exit {done.returncode}, want {expect}: {done.stderr.decode(errors='replace')}")
    return done


def keep_by_hand(shop, month, date, time):
    """A kept month as docs/formats.md describes it."""
    folder = os.path.join(shop, "HISTORY", month)
    os.makedirs(folder)
    for name in ("Qd1.Mas", "QdB1.MAS", "QdP11.Trn", "QdP1.Mas", "QdP3.Trn", "QdP4.Trn"):
        shutil.copyfile(os.path.join(shop, name), os.path.join(folder, name))
    with open(os.path.join(folder, "KEPT.TXT"), "wb") as stamp:
        stamp.write(f'"{date}","{time}"\r\n'.encode())


def rounded(text, places):
    return decimal.Decimal(text).quantize(decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP)


def printed_number(text):
    return decimal.Decimal(text.replace(",", "").replace("$", "").replace("%", ""))


SECTIONS = {" DEPARTMENT SALES": "Sales", "DEPARTMENT PIECES": "Pieces", " DEPARTMENT TICKETS ": "Tickets"}
PERIODS = ["this week", "this month", "this year", "last year"]


def read_job(job):
    """The figures of one view's printed reports: per department name the
    first page's sections, and per category line (in record order) the
    pieces and sales of the four periods."""
    lines = job.decode("latin-1").replace("\f", "").split("\r\n")
    departments, categories = {}, []
    section, summary = None, False
    for line in lines:
        summary = summary or line.startswith("DEPARTMENT       CATEGORY")
        stripped = line.strip()
        for subheading, figure in SECTIONS.items():
            if stripped == subheading.strip():
                section = figure
        if stripped.startswith("---") or stripped.startswith("==="):
            section = None if section else section
        if section and line.startswith("       ") and "|" in line and not line.lstrip().startswith("Dept"):
            name = line[7:23].strip()
            values = re.findall(r"[\d,.]+(?=\s+[\d.]+%)", line[24:])
            departments.setdefault(name, {})[section] = [printed_number(v) for v in values]
        if summary and len(line) > 46 and line[44:46] == " |" and "TOTALS" not in line:
            values = [printed_number(v) for v in re.findall(r"%?-?\d[\d.]*", line[46:])]
            if len(values) == 8:
                categories.append((line[:16].strip(), line[17:44].strip(), values))
    return departments, categories


def compare(rows, view, job):
    departments, categories = read_job(job)
    category_rows = [r for r in rows if r["View"] == view and r["Category"]]
    department_rows = [r for r in rows if r["View"] == view and not r["Category"]]
    if len(categories) != 100 or len(category_rows) != 100 or len(department_rows) != 10:
        fail(f"{view}: {len(categories)} printed category lines, {len(category_rows)} and {len(department_rows)} rows")
        return
    for row, (printed_department, printed_category, values) in zip(category_rows, categories):
        where = f"{view} department {row['Department']} category {row['Category']}"
        if printed_category != row["Category name"]:
            fail(f"{where}: name {row['Category name']!r}, printed {printed_category!r}")
        if row["Category"] == "1" and printed_department != row["Department name"]:
            fail(f"{where}: department {row['Department name']!r}, printed {printed_department!r}")
        for p, period in enumerate(PERIODS):
            if rounded(row["Pieces " + period], 0) != values[2 * p]:
                fail(f"{where}: pieces {period} {row['Pieces ' + period]}, printed {values[2 * p]}")
            if rounded(row["Sales " + period], 2) != values[2 * p + 1]:
                fail(f"{where}: sales {period} {row['Sales ' + period]}, printed {values[2 * p + 1]}")
    checked = 0
    for row in department_rows:
        printed = departments.get(row["Department name"])
        if not printed:
            continue  # not in the sections: no sales this year or last year
        checked += 1
        for figure, places in (("Sales", 2), ("Pieces", 0), ("Tickets", 0)):
            want = [rounded(row[f"{figure} {period}"], places) for period in PERIODS]
            if printed.get(figure) != want:
                fail(f"{view} {row['Department name']}: {figure} {want}, printed {printed.get(figure)}")
    if checked == 0:
        fail(f"{view}: no department of the analysis was compared")


def main():
    if not shutil.which("pdftoppm") or not shutil.which("pdftotext") or not shutil.which("pdfinfo"):
        print("poppler-utils (pdftoppm, pdftotext, pdfinfo) are not installed: the chart cannot be checked")
        return 77
    work = tempfile.mkdtemp()
    try:
        shop = os.path.join(work, "shop")
        subprocess.run([SETUP, "--demo", shop], check=True, capture_output=True)
        env = {k: v for k, v in os.environ.items() if not k.startswith("QOR_")}
        keep_by_hand(shop, "2025-12", "12-31-2025", "18:00:00")

        # Printed to a file, one view each, as the station's printing does.
        jobs = {}
        for view, option in (("Cash", "cash"), ("Drop-in", "drop-in")):
            job = os.path.join(work, option + ".prn")
            said = run(shop, "--print", "2025-12", "--view", option, env=dict(env, QOR_PRINTER=job)).stdout.decode()
            if f"Printed the {option} sales reports of 2025-12 to the printer" not in said:
                fail(f"--print: said {said!r}")
            with open(job, "rb") as printed:
                jobs[view] = printed.read()

        before = sorted(os.listdir(shop))
        kept = run(shop, "--csv", "2025-12", env=env).stdout
        live = run(shop, "--csv", env=env).stdout
        if sorted(os.listdir(shop)) != before:
            fail("reading the live files made or removed a file: " + str(set(os.listdir(shop)) ^ set(before)))
        if kept != live:
            fail("the kept month and the live files it was copied from differ as CSV")
        if not kept.startswith(b"\xef\xbb\xbf") or b"\r\n" not in kept:
            fail("the CSV has no byte order mark or no CR LF")
        rows = list(csv.DictReader(io.StringIO(kept.decode("utf-8-sig"), newline="")))
        if len(rows) != 220:
            fail(f"{len(rows)} rows, want 220")
        for view, job in jobs.items():
            compare(rows, view, job)

        chart = os.path.join(work, "chart.pdf")
        said = run(shop, "--chart", chart, "--months", "6", env=env).stdout.decode()
        if "Chart of 1 kept month written to" not in said:
            fail(f"--chart: said {said!r}")
        pages = subprocess.run(["pdfinfo", chart], capture_output=True, text=True).stdout
        if not re.search(r"Pages:\s+1\n", pages) or not re.search(r"Page size:\s+792 x 612 pts", pages):
            fail("the chart is not one letter page, landscape: " + pages)
        subprocess.run(["pdftoppm", "-r", "50", "-png", "-singlefile", chart, os.path.join(work, "chart")], check=True)
        with open(os.path.join(work, "chart.png"), "rb") as png:
            header = png.read(24)
        width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        if (width, height) != (550, 425):
            fail(f"the chart renders {width} x {height} at 50 dpi, want 550 x 425")
        text = subprocess.run(["pdftotext", "-layout", chart, "-"], capture_output=True, text=True).stdout
        for label in ("BRIGHTWAY CLEANERS", "2025-12", "This month so far", "DRY CLEANING", "SHOE REPAIR", "%"):
            if label not in text:
                fail(f"the chart has no label {label!r}")

        run(shop, "--print", "2025-11", env=env, expect=1)
        run(shop, "--csv", "../etc", env=env, expect=1)
        run(os.path.join(work, "none"), "--list", env=env, expect=1)
        run(work, "--list", env=env, expect=1)
        run(shop, env=env, expect=2)
        run(shop, "--print", env=env, expect=2)
        run(shop, "--chart", chart, "--months", "0", env=env, expect=2)
        listing = run(shop, "--list", env=env).stdout.decode()
        if not re.search(r"^2025-12\s+12/31/2025  6:00 PM\s+[\d,]+\.\d\d\s+[\d,]+\.\d\d$", listing, re.M):
            fail("--list: " + listing)
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


sys.exit(main())
