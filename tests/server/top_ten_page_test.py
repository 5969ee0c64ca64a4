#!/usr/bin/env python3
"""The public top-ten page of a real courtwise-server, parsed as HTML: one
table with a caption, every header cell tied to its cells, names as escaped
text, no e-mail address and no script."""

import html.parser
import os
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

EMAIL = "hidden.keeper@example.org"
PLAYERS = [
    # (identifier, first name, last name, score)
    ("ann", "<script>alert('x')</script>", "Lee", 300),
    ("bob", 'Tom & "Jerry"', "<b>bold</b>", 200),
    ("cat", "Jürgen", "O'Neil", 100),
]


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.tags = []
        self.attributes = []
        self.caption = ""
        self.rows = []  # each: list of (tag, attrs, text)
        self.lang = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        self.attributes.extend(attrs.keys())
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag == "tr":
            self.rows.append([])
        if tag in ("th", "td"):
            self.rows[-1].append([tag, attrs, ""])
        self.stack.append(tag)

    def handle_endtag(self, tag):
        while self.stack and self.stack.pop() != tag:
            pass

    def handle_data(self, data):
        if "caption" in self.stack:
            self.caption += data
        if self.stack and self.stack[-1] in ("th", "td"):
            self.rows[-1][-1][2] += data


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def get(base, target):
    with urllib.request.urlopen(base + target, timeout=5) as answer:
        return answer.status, answer.headers, answer.read()


def score_target(identifier, first, last, score):
    values = [("id", identifier), ("first_name", first), ("last_name", last), ("addr", EMAIL),
              ("country", identifier), ("level", "3"), ("d_level", "2"), ("score", str(score))]
    query = "&".join(k + "=" + urllib.parse.quote(v, safe="-._~") for k, v in values)
    return "/courtwise/top1.php?" + query


def check_page(body):
    check(EMAIL.encode() not in body, "the e-mail address is on the page")
    check(b"hidden.keeper" not in body, "part of the e-mail address is on the page")
    reader = PageReader()
    reader.feed(body.decode("utf-8"))
    reader.close()
    check(reader.lang, "the page names no language")
    check("title" in reader.tags, "the page has no title")
    check(reader.tags.count("table") == 1, "expected exactly one table")
    check(reader.caption.strip(), "the table has no caption")
    for forbidden in ("script", "style", "iframe", "object", "img", "b"):
        check(forbidden not in reader.tags, "the page holds a <%s> element" % forbidden)
    check(not any(a.startswith("on") for a in reader.attributes), "an event attribute")

    header, *body_rows = reader.rows
    check(all(tag == "th" and attrs.get("scope") == "col" for tag, attrs, _ in header),
          "a column header is not tied to its column")
    check(len(body_rows) == len(PLAYERS), "expected %d rows" % len(PLAYERS))
    columns = [text for _, _, text in header]
    for place, (row, player) in enumerate(zip(body_rows, PLAYERS), start=1):
        check(len(row) == len(columns), "row %d has %d cells" % (place, len(row)))
        tag, attrs, text = row[0]
        check(tag == "th" and attrs.get("scope") == "row", "row %d has no row header" % place)
        check(text == str(place), "row %d is headed %r" % (place, text))
        cells = dict(zip(columns, (text for _, _, text in row)))
        _, first, last, score = player
        check(cells["Player"] == first + " " + last,
              "row %d shows %r instead of the escaped name" % (place, cells["Player"]))
        check(cells["Score"] == str(score), "row %d shows score %r" % (place, cells["Score"]))


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        server = subprocess.Popen(
            [program, "--listen", "127.0.0.1:0", "--db", os.path.join(folder, "scores.db"),
             "--rate-limit", "0"], stdout=subprocess.PIPE, text=True)
        try:
            line = server.stdout.readline().strip()
            check(line.startswith("listening on 127.0.0.1:"), "server said %r" % line)
            base = "http://" + line.split()[-1]
            for identifier, first, last, score in reversed(PLAYERS):
                status, _, answer = get(base, score_target(identifier, first, last, score))
                check(status == 200 and answer == b"0", "score of %s not stored" % identifier)
            for target in ("/", "/courtwise/"):
                status, headers, body = get(base, target)
                check(status == 200, "%s answered %d" % (target, status))
                check(headers.get("Content-Type", "").startswith("text/html"),
                      "%s is not HTML" % target)
                check("default-src 'none'" in headers.get("Content-Security-Policy", ""),
                      "%s allows scripts" % target)
                check_page(body)
        finally:
            server.terminate()
            server.wait(timeout=5)
    print("top-ten page: ok")


if __name__ == "__main__":
    main()
