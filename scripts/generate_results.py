# Writes an archive of results files as the program writes them, for timing the group report:
# OBSERVERS observers, each with RUNS runs (ten per session) of 24 trials (four conditions, each
# three times in each order), in a BIDS dataset's sub-*/ses-*/beh/ folders, every run with its
# sidecar. The settings are drawn from a fixed seed, so every archive is the same.
# Usage: generate_results.py FOLDER [OBSERVERS [RUNS]]
import json
import os
import random
import sys

folder = sys.argv[1]
observers = int(sys.argv[2]) if len(sys.argv) > 2 else 100
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 100
here = os.path.dirname(os.path.abspath(__file__))
template = os.path.join(here, '..', 'tests', 'report_fixtures', 'sub-P01', 'ses-S1', 'beh',
                        'sub-P01_ses-S1_task-lightness_run-1_beh.json')
with open(template, encoding='utf-8') as f:
    sidecar = json.load(f)
header = ('trial\tdesign_row\trepetition\tcondition\tonset\torder\tstart_value\ttest_surround\t'
          'test_square\ttest_side\tcomparison_surround\tcomparison_side\tfinal_value\t'
          'response_time\tduration\tn_changes\tn_reversals\tended_by\n')
conditions = [('dark', 30), ('grey', 100), ('light', 200), ('white', 255)]
draw = random.Random(20261215)
for o in range(1, observers + 1):
    observer = 'P%03d' % o
    bias = draw.uniform(-15, 15)
    for r in range(runs):
        session, run = 'S%d' % (r // 10 + 1), r % 10 + 1
        beh = os.path.join(folder, 'sub-' + observer, 'ses-' + session, 'beh')
        os.makedirs(beh, exist_ok=True)
        stem = os.path.join(beh, 'sub-%s_ses-%s_task-lightness_run-%d_beh' % (observer, session, run))
        lines = [header]
        for t in range(24):
            label, surround = conditions[t % 4]
            ascending = t % 8 < 4
            setting = round(140 - (surround - 128) / 8 + bias + (-12 if ascending else 12)
                            + draw.gauss(0, 8))
            lines.append('%d\t%d\t%d\t%s\t2026-12-15T10:%02d:%02d.000+09:00\t%s\t%d\t%d\t140\t60\t255'
                         '\t60\t%d\t%.3f\t%.3f\t%d\t%d\tnext_trial\n'
                         % (t + 1, 2 + t % 8, 1 + t // 8, label, r % 60, t * 2,
                            'ascending' if ascending else 'descending', 60 if ascending else 230,
                            surround, max(0, min(255, setting)), draw.uniform(2, 8),
                            draw.uniform(8, 10), draw.randint(5, 40), draw.randint(0, 6)))
        with open(stem + '.tsv', 'w', encoding='utf-8') as f:
            f.writelines(lines)
        sidecar.update(Observer=observer, Session=session, Run=run)
        with open(stem + '.json', 'w', encoding='utf-8') as f:
            json.dump(sidecar, f, indent=4, ensure_ascii=False)
