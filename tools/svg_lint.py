#!/usr/bin/env python3
"""Checks SVG sprite sources before they are rasterised.

Every file must parse, state an integer pixel width and height that match its
viewBox, and every url(#id) / href="#id" it uses must point at an id defined in
the same file. rsvg-convert quietly draws nothing for a dangling reference, so a
typo would otherwise ship as a missing gradient or an unclipped shape.

Prints "name width height" per file; exits 1 on the first broken file.
"""
import re
import sys
import xml.etree.ElementTree as ET

REF = re.compile(r'url\(#([^)]+)\)')


def check(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as err:
        raise ValueError(f'not well-formed XML: {err}')
    if not root.tag.endswith('svg'):
        raise ValueError('root element is not <svg>')
    try:
        width, height = int(root.get('width', '')), int(root.get('height', ''))
    except ValueError:
        raise ValueError('width and height must be plain integers (pixels)')
    if width <= 0 or height <= 0:
        raise ValueError('width and height must be positive')
    view = root.get('viewBox')
    if view is not None:
        parts = view.replace(',', ' ').split()
        if len(parts) != 4 or [float(p) for p in parts] != [0, 0, width, height]:
            raise ValueError(f'viewBox "{view}" does not match width/height {width}x{height}')
    ids = set()
    refs = set()
    for el in root.iter():
        if el.get('id'):
            ids.add(el.get('id'))
        for key, value in el.attrib.items():
            refs.update(REF.findall(value))
            if key.endswith('href') and value.startswith('#'):
                refs.add(value[1:])
    missing = sorted(refs - ids)
    if missing:
        raise ValueError('undefined reference(s): ' + ', '.join('#' + m for m in missing))
    return width, height


def main(paths):
    for path in paths:
        try:
            width, height = check(path)
        except (OSError, ValueError) as err:
            print(f'{path}: {err}', file=sys.stderr)
            return 1
        print(path, width, height)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
