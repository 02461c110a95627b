# The group summary of a folder of results files, worked out apart from the program with Python's
# csv and statistics modules: the rows that group_summary.tsv must hold, printed tab-separated.
# A file counts when its name is a results file's, its sidecar names the same observer and its
# header has the program's columns. Usage: group_summary.py FOLDER
import csv
import json
import math
import os
import re
import statistics
import sys

NAME = re.compile(r'^sub-([A-Za-z0-9]+)_ses-[A-Za-z0-9]+_task-lightness_run-[0-9]+_beh\.tsv$')
COLUMNS = {'trial', 'onset', 'order', 'start_value', 'test_surround', 'test_square', 'test_side',
           'comparison_surround', 'comparison_side', 'final_value', 'response_time', 'duration',
           'n_changes', 'n_reversals', 'ended_by'}
STIMULUS = ('test_surround', 'test_square', 'test_side', 'comparison_surround')


def number(value):
    return 'n/a' if value is None else '%.3f' % value


def shared(values):
    return values[0] if len(set(values)) == 1 else None


paths = []
for folder, _, files in os.walk(sys.argv[1]):
    paths += [os.path.join(folder, f) for f in files if NAME.match(f)]
settings = {}  # (observer, condition) -> list of rows
conditions, labels = [], {}
for path in sorted(paths):
    observer = NAME.match(os.path.basename(path)).group(1)
    try:
        with open(path[:-4] + '.json', encoding='utf-8') as f:
            if json.load(f).get('Observer') != observer:
                continue
    except (OSError, ValueError):
        continue
    with open(path, newline='', encoding='utf-8') as f:
        rows = list(csv.DictReader(f, delimiter='\t'))
        if not rows or not COLUMNS <= set(rows[0]):
            continue
    for row in rows:
        if row['ended_by'] not in ('next_trial', 'close', 'confirmed'):
            continue
        if row['order'] not in ('ascending', 'descending'):
            continue
        label = row.get('condition', 'n/a')
        key = ('label', label) if label != 'n/a' else tuple(row[c] for c in STIMULUS)
        if key not in labels:
            conditions.append(key)
            labels[key] = label
        settings.setdefault((observer, key), []).append(row)

print('\t'.join(['observer', 'condition', *STIMULUS, 'n_ascending', 'mean_ascending',
                 'n_descending', 'mean_descending', 'pse', 'sd', 'constant_error', 'n_observers',
                 'se_pse']))
group = {key: [] for key in conditions}
for observer in sorted({o for o, _ in settings}):
    for key in conditions:
        rows = settings.get((observer, key))
        if not rows:
            continue
        values = {c: shared([int(r[c]) for r in rows]) for c in STIMULUS}
        up = [int(r['final_value']) for r in rows if r['order'] == 'ascending']
        down = [int(r['final_value']) for r in rows if r['order'] == 'descending']
        means = [statistics.mean(s) for s in (up, down) if s]
        pse = statistics.mean(means)
        every = [int(r['final_value']) for r in rows]
        error = pse - values['test_square'] if values['test_square'] is not None else None
        group[key].append((pse, error))
        print('\t'.join([observer, labels[key],
                         *('n/a' if values[c] is None else str(values[c]) for c in STIMULUS),
                         str(len(up)), number(statistics.mean(up) if up else None),
                         str(len(down)), number(statistics.mean(down) if down else None),
                         number(pse), number(statistics.stdev(every) if len(every) > 1 else None),
                         number(error), 'n/a', 'n/a']))
for key in conditions:
    pses = [p for p, _ in group[key]]
    errors = [e for _, e in group[key] if e is not None]
    rows = [r for (o, k), rs in settings.items() if k == key for r in rs]
    values = {c: shared([int(r[c]) for r in rows]) for c in STIMULUS}
    se = statistics.stdev(pses) / math.sqrt(len(pses)) if len(pses) > 1 else None
    print('\t'.join(['group', labels[key],
                     *('n/a' if values[c] is None else str(values[c]) for c in STIMULUS),
                     'n/a', 'n/a', 'n/a', 'n/a', number(statistics.mean(pses)), 'n/a',
                     number(statistics.mean(errors) if errors else None), str(len(pses)),
                     number(se)]))
