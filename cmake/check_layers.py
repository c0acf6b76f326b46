#!/usr/bin/env python3
"""The layer rule of the build, checked header by header.

    check_layers.py GRAPH SOURCE_ROOT    check the tree (GRAPH: layer-graph.tsv of the build)
    check_layers.py --self-test          check the check on a small tree with known faults

Rule: the sources of a target, and the headers they reach, include only
headers of the target itself and of the libraries it reaches: those it links,
and the public dependencies of those, and so on. A library links only
libraries whose headers its own files include. The libraries' links have no
cycle. The launcher's folder is the top: no library of another folder links
one of its libraries (only programs and tests do). Exits 1 and names each
break of the rule.

Who owns a header: the library that compiles the source file of the same name
beside it (app/core/UserInfo.h and UserInfo.cpp); else, outside tests/, the
libraries declared in its folder or the nearest folder above that declares
one (app/core/models/HealthModels.h belongs to app_core). Other headers (the
tests' shared helpers) belong to nobody: their includes count for the target
that includes them.
"""

import os
import re
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:([^>]+)>$")
# $<LINK_LIBRARY:FEATURE,library,...>: the libraries, linked in a special way.
LINK_LIBRARY = re.compile(r"^\$<LINK_LIBRARY:[^,>]+,([^>]+)>$")
SOURCE_SUFFIXES = {".c", ".cc", ".cpp"}
HEADER_SUFFIXES = {".h", ".hpp"}
# An interface library owns the headers it lists as its sources.
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
# The folder above every feature: the registration of the features' screens.
TOP_FOLDER = "launch"

# Known breaks of the rule, each with the reason it stands for now.
EXCEPTIONS = {
    ("media", "media/capture/VideoCaptureTypes.h"):
        "the media layer names the capture types before the video engine links the capture module",
    ("media", "media/codec/VideoCodecTypes.h"):
        "the media layer names the video codec types without linking the codec glue, which the engines' module alone loads",
}


class Graph:
    def __init__(self):
        self.type = {}  # target -> type
        self.folder = {}  # target -> folder (relative to the root)
        self.sources = defaultdict(list)  # target -> files (relative)
        self.links = defaultdict(list)  # target -> direct links, public or private
        self.public = defaultdict(list)  # target -> links whose headers pass on

    @staticmethod
    def read(path, root):
        """The graph file lies in the build tree; sources there are generated."""
        graph = Graph()
        build = relative(os.path.dirname(os.path.abspath(path)), root)
        for line in Path(path).read_text().splitlines():
            fields = line.split("\t")
            if len(fields) < 3:
                continue
            kind, target, value = fields[0], fields[1], fields[2]
            if kind == "target":
                graph.type[target] = value
                graph.folder[target] = relative(fields[3], root)
            elif kind == "source":
                folder = Path(root) / graph.folder.get(target, "")
                source = relative(str(folder / value), root)
                if source is not None and not is_inside(source, build):
                    graph.sources[target].append(source)
            elif kind == "link":
                graph.links[target].extend(link_items(LINK_ONLY.sub(r"\1", value)))
            elif kind == "interface" and not LINK_ONLY.match(value):
                graph.public[target].extend(link_items(value))
        return graph

    def libraries(self):
        """The libraries with sources of the tree (generated ones own no header)."""
        return [t for t, kind in self.type.items() if kind in LIBRARY_TYPES and self.sources[t]]

    def reach(self, target):
        """The target and every library whose headers it may include."""
        seen = {target}
        stack = [d for d in self.links[target] if d in self.type]
        while stack:
            dependency = stack.pop()
            if dependency in seen:
                continue
            seen.add(dependency)
            stack.extend(d for d in self.public[dependency] if d in self.type)
        return seen

    def cycle(self):
        """A cycle of library links, as a list of names, or None."""
        state = {}
        path = []

        def visit(node):
            state[node] = "open"
            path.append(node)
            for dependency in self.links[node]:
                if dependency not in self.type:
                    continue
                if state.get(dependency) == "open":
                    return path[path.index(dependency):] + [dependency]
                if dependency not in state:
                    found = visit(dependency)
                    if found:
                        return found
            path.pop()
            state[node] = "done"
            return None

        for library in sorted(self.type):
            if library not in state:
                found = visit(library)
                if found:
                    return found
        return None


def link_items(item):
    """The libraries a link item names."""
    special = LINK_LIBRARY.match(item)
    return special.group(1).split(",") if special else [item]


def is_inside(path, folder):
    return folder is not None and folder != "." and (path == folder or path.startswith(folder + os.sep))


def relative(path, root):
    try:
        result = os.path.relpath(os.path.realpath(path), os.path.realpath(root))
    except ValueError:
        return None
    return None if result.startswith("..") else result


def owners(graph, header):
    """The libraries that own the header; empty when it belongs to nobody."""
    stem = os.path.splitext(header)[0]
    by_source = {t for t in graph.libraries() for s in graph.sources[t]
                 if os.path.splitext(s)[0] == stem and Path(s).suffix in SOURCE_SUFFIXES}
    if by_source or header.startswith("tests/"):
        return by_source
    folder = os.path.dirname(header)
    while True:
        declared = {t for t in graph.libraries() if graph.folder[t] == folder}
        if declared:
            return declared
        if not folder:
            return set()
        folder = os.path.dirname(folder)


def includes(root, file):
    """The project headers a file includes, as paths from the root."""
    try:
        text = (Path(root) / file).read_text(errors="replace")
    except OSError:
        return []
    found = []
    for name in INCLUDE.findall(text):
        for base in (os.path.dirname(file), ""):
            candidate = os.path.normpath(os.path.join(base, name))
            if (Path(root) / candidate).is_file():
                found.append(candidate)
                break
    return found


def check(graph, root):
    """The breaks of the rule, as lines; the exceptions that were used."""
    problems = []
    used = set()
    reaches = {}
    owner_cache = {}

    def owned(header):
        if header not in owner_cache:
            owner_cache[header] = owners(graph, header)
        return owner_cache[header]

    def reach(target):
        if target not in reaches:
            reaches[target] = graph.reach(target)
        return reaches[target]

    checked = set()

    included = defaultdict(set)  # target -> libraries whose headers its own files include

    def checked_as(header_owners, includer):
        """Whose includes a header's includes are: a helper of nobody's
        counts for its includer; a library's header for its library, and a
        header of several libraries of one folder for the one including it
        (else the one of them reaching most)."""
        if not header_owners:
            return includer
        if includer in header_owners:
            return includer
        return max(sorted(header_owners), key=lambda owner: len(reach(owner)))

    def visit(file, target):
        if (file, target) in checked:
            return
        checked.add((file, target))
        for header in includes(root, file):
            header_owners = owned(header)
            included[target] |= header_owners
            if header_owners and not header_owners & reach(target):
                if (target, header) in EXCEPTIONS:
                    used.add((target, header))
                else:
                    names = " or ".join(sorted(header_owners))
                    problems.append(f"{file} ({target}) includes {header} of {names}, which {target} does not link")
            visit(header, checked_as(header_owners, target))

    for target in sorted(graph.type):
        for source in graph.sources[target]:
            if Path(source).suffix in SOURCE_SUFFIXES | HEADER_SUFFIXES:
                visit(source, target)
    libraries = set(graph.libraries())
    for library in sorted(libraries):
        for dependency in graph.links[library]:
            if dependency in libraries and dependency not in included[library]:
                problems.append(f"{library} links {dependency} but includes none of its headers")
            if (dependency in libraries and graph.folder[dependency] == TOP_FOLDER
                    and graph.folder[library] != TOP_FOLDER):
                problems.append(f"{library} links {dependency} of the top folder {TOP_FOLDER}/")
    cycle = graph.cycle()
    if cycle:
        problems.append("the libraries link in a cycle: " + " -> ".join(cycle))
    return problems, used


def run(graph_file, root):
    graph = Graph.read(graph_file, root)
    problems, used = check(graph, root)
    for target, header in sorted(set(EXCEPTIONS) - used):
        print(f"note: the exception for {target} including {header} is no longer needed; remove it")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} break(s) of the layer rule")
        return 1
    print(f"layer rule holds for {len(graph.type)} targets")
    return 0


def self_test():
    """A small tree: low <- high, and a wrong include, a header without a
    source, two libraries in one folder, generated code, a link without use
    a cycle and a library that links the top; the check must report
    exactly the faults put in."""
    files = {
        "low/Low.h": "#pragma once\n",
        "low/Low.cpp": '#include "low/Low.h"\n',
        "low/models/Model.h": "#pragma once\n",
        "high/High.h": '#pragma once\n#include "low/Low.h"\n',
        "high/High.cpp": '#include "high/High.h"\n#include "low/models/Model.h"\n',
        # A wrong include: side links low only, and reaches high through a header of its own.
        "side/Side.h": '#pragma once\n#include "high/High.h"\n',
        "side/Side.cpp": '#include "side/Side.h"\n',
        # Two libraries in one folder: base may not include what top alone compiles.
        "pair/Base.h": "#pragma once\n",
        "pair/Base.cpp": '#include "pair/Top.h"\n',
        "pair/Top.h": "#pragma once\n",
        "pair/Top.cpp": '#include "pair/Top.h"\n#include "pair/Base.h"\n#include "pair/Shared.h"\n',
        # A header of the folder's two libraries reaches low, which only top links.
        "pair/Shared.h": '#pragma once\n#include "low/Low.h"\n',
        # A model included by a library that reaches low only through a private link of mid.
        "mid/Mid.h": "#pragma once\n",
        "mid/Mid.cpp": '#include "low/Low.h"\n',
        "lone/Lone.cpp": '#include "mid/Mid.h"\n#include "low/models/Model.h"\n',
        # Generated code: proto compiles only what the build made; its
        # folder's hand-written header belongs to wire.
        "proto/Fill.h": "#pragma once\n",
        "proto/Wire.cpp": '#include "Message.pb.h"\n#include "proto/Fill.h"\n',
        "core/Core.cpp": '#include "Message.pb.h"\n',
        # An interface library that links low in its special way.
        "whole/Use.cpp": '#include "low/Low.h"\n',
        # Test helpers belong to nobody; their includes count for the includer.
        "tests/Helper.h": '#pragma once\n#include "high/High.h"\n',
        "tests/HighTest.cpp": '#include "tests/Helper.h"\n',
        "tests/LowTest.cpp": '#include "tests/Helper.h"\n',
        # The top folder: a program may link it, a library may not.
        "launch/Launch.h": "#pragma once\n",
        "launch/Launch.cpp": '#include "launch/Launch.h"\n#include "high/High.h"\n',
        "launch/main.cpp": '#include "launch/Launch.h"\n',
        "under/Under.cpp": '#include "launch/Launch.h"\n',
        # A library of one header: high links it, side does not.
        "codes/Codes.h": "#pragma once\n",
        "high/Status.cpp": '#include "codes/Codes.h"\n',
        "side/Status.cpp": '#include "codes/Codes.h"\n',
    }
    graph_lines = [
        "target\tlow\tSTATIC_LIBRARY\t{root}/low", "source\tlow\tLow.cpp",
        "target\thigh\tSTATIC_LIBRARY\t{root}/high", "source\thigh\tHigh.cpp",
        "link\thigh\tlow", "interface\thigh\tlow",
        "target\tside\tSTATIC_LIBRARY\t{root}/side", "source\tside\tSide.cpp", "link\tside\tlow",
        "target\tbase\tSTATIC_LIBRARY\t{root}/pair", "source\tbase\tBase.cpp",
        "target\ttop\tSTATIC_LIBRARY\t{root}/pair", "source\ttop\tTop.cpp", "link\ttop\tbase", "link\ttop\tlow",
        "target\tmid\tSTATIC_LIBRARY\t{root}/mid", "source\tmid\tMid.cpp",
        "link\tmid\tlow", "interface\tmid\t$<LINK_ONLY:low>",
        "target\tlone\tSTATIC_LIBRARY\t{root}/lone", "source\tlone\tLone.cpp", "link\tlone\tmid",
        "target\thigh_test\tEXECUTABLE\t{root}/tests", "source\thigh_test\tHighTest.cpp", "link\thigh_test\thigh",
        "target\tlow_test\tEXECUTABLE\t{root}/tests", "source\tlow_test\tLowTest.cpp", "link\tlow_test\tlow",
        "target\tproto\tSTATIC_LIBRARY\t{root}/proto", "source\tproto\t{root}/build/Message.pb.cc",
        "target\twire\tSTATIC_LIBRARY\t{root}/proto", "source\twire\tWire.cpp",
        "link\twire\tproto", "interface\twire\tproto",
        "target\tcore\tSTATIC_LIBRARY\t{root}/core", "source\tcore\tCore.cpp", "link\tcore\tproto",
        "target\tlow_whole\tINTERFACE_LIBRARY\t{root}/low", "interface\tlow_whole\t$<LINK_LIBRARY:WHOLE_ARCHIVE,low>",
        "target\tuse\tEXECUTABLE\t{root}/whole", "source\tuse\tUse.cpp", "link\tuse\tlow_whole",
        "target\tlaunch\tSTATIC_LIBRARY\t{root}/launch", "source\tlaunch\tLaunch.cpp", "link\tlaunch\thigh",
        "target\tprogram\tEXECUTABLE\t{root}/launch", "source\tprogram\tmain.cpp", "link\tprogram\tlaunch",
        "target\tcodes\tINTERFACE_LIBRARY\t{root}/codes", "source\tcodes\tCodes.h",
        "source\thigh\tStatus.cpp", "link\thigh\tcodes", "source\tside\tStatus.cpp",
        "target\tunder\tSTATIC_LIBRARY\t{root}/under", "source\tunder\tUnder.cpp", "link\tunder\tlaunch",
        # A cycle.
        "target\tping\tSTATIC_LIBRARY\t{root}/ping", "link\tping\tpong",
        "target\tpong\tSTATIC_LIBRARY\t{root}/pong", "link\tpong\tping",
    ]
    expected = [
        "lone/Lone.cpp (lone) includes low/models/Model.h of low, which lone does not link",
        "pair/Base.cpp (base) includes pair/Top.h of top, which base does not link",
        "side links low but includes none of its headers",
        "side/Side.h (side) includes high/High.h of high, which side does not link",
        "side/Status.cpp (side) includes codes/Codes.h of codes, which side does not link",
        "tests/Helper.h (low_test) includes high/High.h of high, which low_test does not link",
        "the libraries link in a cycle: ping -> pong -> ping",
        "under links launch of the top folder launch/",
    ]
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        graph_file = Path(root) / "build" / "graph.tsv"
        graph_file.parent.mkdir()
        graph_file.write_text("\n".join(line.format(root=root) for line in graph_lines) + "\n")
        problems, _ = check(Graph.read(graph_file, root), root)
    if sorted(problems) != expected:
        print("the layer check found:\n  " + "\n  ".join(sorted(problems)))
        print("instead of:\n  " + "\n  ".join(expected))
        return 1
    print("the layer check reports each fault put in, and nothing else")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(sys.argv[1], sys.argv[2]))
