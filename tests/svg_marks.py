# What an SVG picture of the program draws, read with xml.etree and printed as JSON: its size, the
# plot's frame (the rectangle that is not the picture's background), every mark (a circle, or a
# closed path: a triangle, a diamond) with its fill colour, its number of corners, its centre and
# its bounds; every open line with its colour and points (marks and lines numbered in the order
# drawn); and every text element with its lines (its tspans) and their widths, where it is
# anchored and the fonts it names.
# Usage: svg_marks.py PICTURE.svg
import json
import re
import sys
import xml.etree.ElementTree as ET

SVG = '{http://www.w3.org/2000/svg}'
NUMBER = r'-?[0-9]+(?:\.[0-9]+)?(?:e-?[0-9]+)?'
root = ET.parse(sys.argv[1]).getroot()
marks, rects, lines, texts = [], [], [], []


def numbers(text):
    return [float(n) for n in re.findall(NUMBER, text)]


def walk(element, fill, stroke):
    fill = element.get('fill', fill)
    stroke = element.get('stroke', stroke)
    tag = element.tag.replace(SVG, '')
    if tag == 'circle':
        x, y, r = (float(element.get(k)) for k in ('cx', 'cy', 'r'))
        marks.append({'shape': 'circle', 'corners': 0, 'fill': fill, 'x': x, 'y': y,
                      'order': len(marks) + len(lines),
                      'left': x - r, 'top': y - r, 'right': x + r, 'bottom': y + r})
    elif tag == 'path':
        values = numbers(element.get('d'))
        points = list(zip(values[0::2], values[1::2]))
        if len(points) > 2 and points[0] == points[-1]:
            corners = points[:-1]
            marks.append({'shape': 'path', 'corners': len(corners), 'fill': fill,
                          'order': len(marks) + len(lines),
                          'x': sum(p[0] for p in corners) / len(corners),
                          'y': sum(p[1] for p in corners) / len(corners),
                          'left': min(p[0] for p in corners), 'top': min(p[1] for p in corners),
                          'right': max(p[0] for p in corners),
                          'bottom': max(p[1] for p in corners)})
    elif tag == 'polyline':
        values = numbers(element.get('points'))
        lines.append({'stroke': stroke, 'points': list(zip(values[0::2], values[1::2])),
                      'order': len(marks) + len(lines)})
    elif tag == 'rect':
        rects.append({k: float(element.get(k)) for k in ('x', 'y', 'width', 'height')})
    elif tag == 'text':
        spans = [s for s in element if s.tag == SVG + 'tspan'] or [element]
        texts.append({'lines': [''.join(s.itertext()) for s in spans],
                      'widths': [float(s.get('textLength', -1)) for s in spans],
                      'x': float(spans[0].get('x')), 'y': float(spans[0].get('y')),
                      'anchor': element.get('text-anchor', 'start'),
                      'family': element.get('font-family', ''),
                      'transform': element.get('transform', '')})
        return
    for child in element:
        walk(child, fill, stroke)


walk(root, None, None)
viewbox = [float(v) for v in root.get('viewBox').split()]
frames = [r for r in rects if (r['x'], r['y']) != (0, 0)]
print(json.dumps({'width': viewbox[2], 'height': viewbox[3],
                  'frame': frames[0] if len(frames) == 1 else None, 'marks': marks,
                  'lines': lines, 'texts': texts}))
