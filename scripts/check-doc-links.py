#!/usr/bin/env python3
"""Every link of the README and of docs/ leads somewhere.

A link to a file must name a file of the README or docs/, since those are
what the package installs in /usr/share/doc/qor: a link to anything else
breaks there. A link with #anchor must name a heading of its page, as the
page's renderer makes anchors of headings (lower case, punctuation dropped,
blanks as hyphens, -1, -2 ... for a repeated heading), or an <a id="...">
of the page.

Usage: check-doc-links.py SOURCE_DIR   (exit 1 and one line per broken link)
"""
import pathlib
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
ANCHOR = re.compile(r'<a id="([^"]+)"')


def anchors(page):
    seen = {}
    found = set()
    in_code = False
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            in_code = not in_code
        if not in_code:
            found.update(ANCHOR.findall(line))
        match = None if in_code else HEADING.match(line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).replace("`", "").lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def installed_pages(root):
    return [root / "README.md"] + sorted((root / "docs").rglob("*.md"))


def broken_links(root):
    installed = set(installed_pages(root))
    for page in installed_pages(root):
        text = re.sub(r"`[^`\n]*`", "", page.read_text(encoding="utf-8"))
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            goal = (page.parent / path).resolve() if path else page.resolve()
            where = f"{page.relative_to(root)}: ({target})"
            if not goal.exists():
                yield f"{where}: no such file"
            elif goal.is_file() and goal.suffix == ".md" and goal not in installed:
                yield f"{where}: not installed with the documentation"
            elif not goal.is_relative_to(root / "docs") and goal != (root / "README.md").resolve():
                yield f"{where}: not installed with the documentation"
            elif anchor and anchor not in anchors(goal):
                yield f"{where}: {goal.name} has no heading #{anchor}"


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    broken = list(broken_links(root))
    for line in broken:
        print(f"check-doc-links: {line}", file=sys.stderr)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
