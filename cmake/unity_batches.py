#!/usr/bin/env python3
"""Writes the batch files of a library's or a test program's unity build.

    unity_batches.py OUT_DIR BATCHES INCLUDE_ROOT PROJECT_ROOT SOURCE...

Each of the BATCHES files OUT_DIR/batch<N>.cpp includes some of the sources,
so that a batch compiles the headers they share, and the templates and inline
functions they use, once. Two sources that name the same thing with internal
linkage (in an unnamed namespace, static, const at namespace scope), define
the same class or macro, or of which one brings names in with a
using-directive that the other lacks, would clash in one translation unit:
they go to different batches, as do two of which one declares a name of its
own that the project's headers the other includes (from PROJECT_ROOT)
declare too. The reading of a source is deliberately rough and errs towards
seeing a clash. A batch left empty is written empty. Files are rewritten only
when their text changes, so that an unchanged batch is not compiled again.
A source under INCLUDE_ROOT is included by its path from there (the same
text in every clone, for the compiler cache); any other by its full path.

    unity_batches.py --self-test
"""

import os
import re
import sys
import tempfile
from pathlib import Path

MAX_PER_BATCH = 8

TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|'
    r"^[ \t]*#[^\n]*(?:\\\n[^\n]*)*|[A-Za-z_]\w*|::|\S",
    re.DOTALL | re.MULTILINE,
)
DEFINE = re.compile(r"#\s*define\s+([A-Za-z_]\w*)")
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
UNDEF = re.compile(r"#\s*undef\s+([A-Za-z_]\w*)")
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "class", "concept", "const",
    "consteval", "constexpr", "constinit", "decltype", "default", "delete", "double", "enum", "explicit",
    "extern", "final", "float", "friend", "inline", "int", "long", "mutable", "namespace", "noexcept",
    "operator", "override", "private", "protected", "public", "requires", "return", "short", "signed", "sizeof",
    "static", "static_assert", "struct", "template", "thread_local", "typedef", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "std", "size_t", "int64_t", "uint64_t", "int32_t",
    "uint32_t", "uint8_t", "string", "vector", "map", "set", "function", "shared_ptr", "unique_ptr", "optional",
}
DECLARED_BEFORE = {"(", "=", ";", "{", "[", ",", ":"}


class Reading:
    """What one source declares that another in its batch could clash with."""

    def __init__(self, text):
        self.local = set()  # names of internal linkage, and classes defined at namespace scope
        self.using = {}  # name -> what a using-declaration at namespace scope names
        self.macros = set()  # macros still defined at its end
        self.identifiers = set()  # every identifier it uses
        self.directives = set()  # namespaces of its using-directives at namespace scope
        self.includes = []  # the project's headers it includes, by their path from the project's root
        self.visible = set()  # what those headers declare, theirs included (see see_headers)
        self.seen_headers = set()
        self.read(text)

    def see_headers(self, project_root, headers):
        """Reads the project's headers the source includes, and those they include."""
        pending, seen = list(self.includes), self.seen_headers
        while pending:
            name = pending.pop()
            if name in seen:
                continue
            seen.add(name)
            if name not in headers:
                path = Path(project_root) / name
                headers[name] = Reading(path.read_text(errors="replace")) if path.is_file() else None
            if headers[name] is not None:
                self.visible |= headers[name].local
                pending.extend(headers[name].includes)

    def own_names(self):
        """The names it declares that its headers do not: its file-local ones."""
        return self.local - self.visible

    def read(self, text):
        tokens = []
        for match in TOKEN.finditer(text):
            token = match.group(0)
            if token.startswith("#"):
                if (include := INCLUDE.match(token.lstrip())):
                    self.includes.append(include.group(1))
                elif (define := DEFINE.match(token.lstrip())):
                    self.macros.add(define.group(1))
                elif (undef := UNDEF.match(token.lstrip())):
                    self.macros.discard(undef.group(1))
                continue
            if token.startswith(("//", "/*", '"', "'", 'R"')):
                continue
            tokens.append(token)
        self.identifiers = {t for t in tokens if t[0].isalpha() or t[0] == "_"}
        self.scan(tokens)

    def scan(self, tokens):
        # Braces that open a namespace keep the scan at namespace scope;
        # any other (a class, a function, an initialiser) is skipped whole.
        # Braces inside a declaration's parentheses (an initialiser's list)
        # are skipped without ending the declaration.
        depth_stack = []  # one entry per open brace: "namespace", "body" or "inner"
        paren = 0
        statement = []  # tokens of the current declaration at namespace scope
        for i, token in enumerate(tokens):
            inside_other = any(kind != "namespace" for kind in depth_stack)
            if token == "{":
                if not inside_other and paren > 0:
                    depth_stack.append("inner")
                    continue
                opens_namespace = not inside_other and self.opens_namespace(statement)
                if not inside_other and not opens_namespace:
                    self.declaration(statement, opens_body=True)
                depth_stack.append("namespace" if opens_namespace else "body")
                if not inside_other:
                    statement = []
                continue
            if token == "}":
                closed = depth_stack.pop() if depth_stack else "body"
                if closed != "inner" and not any(kind != "namespace" for kind in depth_stack):
                    statement = []
                continue
            if inside_other:
                continue
            if token == "(":
                paren += 1
            elif token == ")":
                paren = max(0, paren - 1)
            if token == ";" and paren == 0:
                self.declaration(statement + [";"], opens_body=False)
                statement = []
                continue
            statement.append(token)

    @staticmethod
    def opens_namespace(statement):
        return bool(statement) and (
            "namespace" in statement and "=" not in statement or statement[:2] == ["extern", '"C"'])

    def declaration(self, statement, opens_body):
        if not statement:
            return
        if statement[0] == "using" and len(statement) > 1 and statement[1] == "namespace":
            self.directives.add("".join(statement[2:]))
            return
        if statement[0] == "using":
            names = [t for t in statement[1:] if t[0].isalpha() or t[0] == "_"]
            if "=" in statement:  # using X = ...;
                self.local.add(statement[1])
            elif names:  # using a::X;
                self.using[names[-1]] = "".join(statement)
            return
        if opens_body and "=" not in statement:
            # A class definition: its name, not its bases.
            for index, token in enumerate(statement):
                if token in ("class", "struct", "union", "enum"):
                    rest = [t for t in statement[index + 1:] if t not in ("class", "struct", "final")]
                    if rest and (rest[0][0].isalpha() or rest[0][0] == "_"):
                        self.local.add(rest[0])
                        return
        # Each name that stands where a declarator's name does: outside
        # parentheses, not after "::".
        paren = 0
        for index, token in enumerate(statement):
            if token in ("(", ")"):
                paren += 1 if token == "(" else -1
                continue
            if paren > 0 or not (token[0].isalpha() or token[0] == "_") or token in KEYWORDS:
                continue
            if index > 0 and statement[index - 1] in ("::", ".", "->"):
                continue
            following = statement[index + 1] if index + 1 < len(statement) else ("{" if opens_body else ";")
            if following == "::":
                continue
            if following in DECLARED_BEFORE and not token.isupper():
                self.local.add(token)
            elif token.isupper() and following == "(" and index + 2 < len(statement):
                # A macro that declares: MATCHER_P(Name, ...), INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ...).
                self.local.add(token + ":" + "".join(statement[index + 2:index + 6]))

    def clashes_with(self, other):
        if self.local & other.local or self.local & other.using.keys() or other.local & self.using.keys():
            return True
        # A file-local name of one beside the same name that the other's
        # headers declare: ambiguous, or another meaning, once both are seen.
        if self.own_names() & other.visible or other.own_names() & self.visible:
            return True
        if any(other.using.get(name, text) != text for name, text in self.using.items()):
            return True
        if self.macros & other.identifiers or other.macros & self.identifiers:
            return True
        # The names a using-directive brings in reach the sources after it in
        # the batch: those must bring in at least the same themselves.
        return not (self.directives <= other.directives or other.directives <= self.directives)


def batches_of(readings, count):
    """Source indices per batch: each source in the first batch it does not clash with."""
    batches = [[] for _ in range(count)]
    for index, reading in enumerate(readings):
        for batch in batches:
            if len(batch) < MAX_PER_BATCH and not any(reading.clashes_with(readings[j]) for j in batch):
                batch.append(index)
                break
        else:
            return None
    # Fewer namespaces brought in first: each source sees only those it brings in itself.
    for batch in batches:
        batch.sort(key=lambda j: len(readings[j].directives))
    return batches


def include_line(source, include_root):
    path = Path(source).resolve()
    if include_root:
        root = Path(include_root)
        # The root holds links to source folders, at their paths from the
        # project's root (include/tests/tests, include/app_members/app/members).
        for folder, directories, _ in os.walk(root):
            for name in directories:
                link = Path(folder) / name
                if link.is_symlink() and path.is_relative_to(link.resolve()):
                    inside = link.relative_to(root) / path.relative_to(link.resolve())
                    return f'#include "{inside.as_posix()}"\n'
    return f'#include "{path.as_posix()}"\n'


def write_if_changed(path, text):
    if path.exists() and path.read_text() == text:
        return
    path.write_text(text)


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    out_dir, count, include_root, project_root = Path(argv[1]), int(argv[2]), argv[3], argv[4]
    sources = argv[5:]
    readings = [Reading(Path(source).read_text(errors="replace")) for source in sources]
    headers = {}
    for reading in readings:
        reading.see_headers(project_root, headers)
    batches = batches_of(readings, count)
    if batches is None:
        sys.stderr.write("unity_batches.py: the sources clash too often to fill %d batches: %s\n"
                         % (count, " ".join(sources)))
        return 1
    out_dir.mkdir(parents=True, exist_ok=True)
    for number, batch in enumerate(batches):
        text = "// Written by cmake/unity_batches.py.\n" + "".join(
            include_line(sources[j], include_root) for j in batch)
        write_if_changed(out_dir / f"batch{number}.cpp", text)
    # The headers read: a change to one may part sources, so the batches are
    # written again after it.
    read = sorted({(Path(project_root) / name).as_posix() for name, reading in headers.items() if reading})
    (out_dir / "batches.d").write_text(
        (out_dir / "batch0.cpp").as_posix() + ": " + " ".join(path.replace(" ", "\\ ") for path in read) + "\n")
    return 0


def self_test():
    cases = [
        # (first source, second source, clash expected)
        ("namespace {\nint helper(int a) { return a; }\n}", "namespace {\nint helper(int b) { return b; }\n}", True),
        ("namespace {\nint helper(int a) { return a; }\n}", "namespace {\nint other(int b) { return b; }\n}", False),
        ("static const int kLimit = 3;", "constexpr int kLimit = 4;", True),
        ("namespace {\nstruct Fixture : ::testing::Test {\n int value = 0;\n};\n}",
         "namespace {\nclass Fixture {};\n}", True),
        ("namespace {\nstruct Fixture { int value; };\n}", "void f() { int value = 1; (void)value; }", False),
        ("#define ROW(x) x\nint a = ROW(1);", "int ROW = 2;", True),
        ("#define ROW(x) x\n#undef ROW\n", "int ROW = 2;", False),
        ("using namespace std::chrono_literals;", "using namespace platform;", True),
        ("using namespace platform;\nusing namespace testing;", "using namespace platform;", False),
        ("using namespace platform;\nint a;", "using namespace platform;\nint b;", False),
        ("using platform::HTTPMethod;", "using platform::HTTPMethod;", False),
        ("using platform::Timer;", "using other::Timer;", True),
        ("class OneTest : public SandboxFixture {\n};", "class TwoTest : public SandboxFixture {\n};", False),
        ("using platform::Timer;", "namespace {\nclass Timer {};\n}", True),
        ('TEST(Suite, One) {\n  EXPECT_EQ(1, 1);\n}', 'TEST(Suite, Two) {\n  EXPECT_EQ(2, 2);\n}', False),
        ('namespace {\nconst char* kText = R"(a { b )";\n}', "namespace {\nconst char* kOther = nullptr;\n}", False),
        ("void Fixture::SetUp() { helper(); }", "void Other::SetUp() { helper(); }", False),
        ("MATCHER_P(HasRow, row, \"\") { return true; }", "MATCHER_P(HasRow, row, \"\") { return false; }", True),
        ("namespace {\nconst Registration registration({\"a\", {1, 2}}, add);\n}",
         "namespace {\nconst Other registration(\"b\");\n}", True),
        ("namespace {\nconst Registration one({\"a\"});\nint helper() { return 1; }\n}",
         "namespace {\nint helper() { return 2; }\n}", True),
    ]
    failed = 0
    for first, second, expected in cases:
        got = Reading(first).clashes_with(Reading(second))
        if got != expected:
            failed += 1
            print(f"FAIL: expected clash={expected}:\n{first}\n---\n{second}\n")
    ordered = batches_of([Reading("using namespace a;\nusing namespace b;"), Reading("using namespace a;"),
                          Reading("int x;")], 1)
    if ordered != [[2, 1, 0]]:
        failed += 1
        print("FAIL: a source sees namespaces another brings in before it:", ordered)
    with tempfile.TemporaryDirectory() as temp:
        (Path(temp) / "a.cpp").write_text("namespace {\nint f() { return 1; }\n}\n")
        (Path(temp) / "b.cpp").write_text("namespace {\nint f() { return 2; }\n}\n")
        out = Path(temp) / "out"
        main(["", str(out), "2", "", temp, str(Path(temp) / "a.cpp"), str(Path(temp) / "b.cpp")])
        texts = [(out / f"batch{n}.cpp").read_text() for n in range(2)]
        if not ("a.cpp" in texts[0] and "b.cpp" in texts[1]):
            failed += 1
            print("FAIL: clashing sources share a batch:", texts)
    with tempfile.TemporaryDirectory() as temp:
        (Path(temp) / "voice").mkdir()
        (Path(temp) / "voice" / "Codecs.h").write_text("namespace voice {\nconstexpr int kSamples = 160;\n}\n")
        codecs = Reading('#include "voice/Codecs.h"\nnamespace voice {\nint frame() { return kSamples; }\n}\n')
        tones = Reading("namespace voice {\nnamespace {\nconstexpr int kSamples = 80;\n}\n}\n")
        user = Reading('#include "voice/Codecs.h"\nnamespace voice {\nconstexpr int kSamples2 = kSamples;\n}\n')
        for reading in (codecs, tones, user):
            reading.see_headers(temp, {})
        if not codecs.clashes_with(tones) or codecs.clashes_with(user):
            failed += 1
            print("FAIL: a file-local name beside a header's of the same name")
    print("self-test:", "failed" if failed else "passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
