# What an SVG picture of the program draws, read with xml.etree and printed as JSON: its size, the
# plot's frame (the rectangle that is not the picture's background) and every mark: a circle, or a
# closed path (a triangle, a diamond), with its fill colour and its centre.
# Usage: svg_marks.py PICTURE.svg
import json
import re
import sys
import xml.etree.ElementTree as ET

SVG = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
marks, rects = [], []


def walk(element, fill):
    fill = element.get('fill', fill)
    tag = element.tag.replace(SVG, '')
    if tag == 'circle':
        marks.append({'shape': 'circle', 'fill': fill,
                      'x': float(element.get('cx')), 'y': float(element.get('cy'))})
    elif tag == 'path':
        numbers = [float(n) for n in re.findall(r'-?[0-9]+(?:\.[0-9]+)?(?:e-?[0-9]+)?',
                                                element.get('d'))]
        points = list(zip(numbers[0::2], numbers[1::2]))
        if len(points) > 2 and points[0] == points[-1]:
            corners = points[:-1]
            marks.append({'shape': 'path', 'corners': len(corners), 'fill': fill,
                          'x': sum(p[0] for p in corners) / len(corners),
                          'y': sum(p[1] for p in corners) / len(corners)})
    elif tag == 'rect':
        rects.append({k: float(element.get(k)) for k in ('x', 'y', 'width', 'height')})
    for child in element:
        walk(child, fill)


walk(root, None)
viewbox = [float(v) for v in root.get('viewBox').split()]
frames = [r for r in rects if (r['x'], r['y']) != (0, 0)]
print(json.dumps({'width': viewbox[2], 'height': viewbox[3],
                  'frame': frames[0] if len(frames) == 1 else None, 'marks': marks}))
