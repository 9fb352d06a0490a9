#!/usr/bin/env python3
"""Checks the includes of src/ against the layers of the program.

Every quoted include names its header from the one include root src/ ("data/Statement.h"), and a
folder includes only its own headers and those of the layers below it. Lists every include that
breaks this and exits with 1. Usage: check-includes.py [repository root]
"""
import os
import re
import sys

# Each layer and the layers it may use; every folder of src/ is one layer, src/windows/* one each.
LAYERS = {
    'common': [],
    'transfer': ['common'],
    'update': ['common', 'transfer'],
    'scoring': ['common'],
    'data': ['common'],
    'calculation': ['common', 'data', 'scoring'],
    'net': ['common'],
    'forms': ['common', 'data'],
    'administration': ['common', 'data', 'calculation', 'forms', 'scoring', 'transfer'],
    'windows/administration': ['common', 'data', 'calculation', 'forms', 'scoring', 'transfer',
                               'administration'],
    'windows/scoring': ['common', 'data', 'calculation', 'forms', 'scoring'],
    'app': ['common', 'transfer', 'update', 'scoring', 'data', 'calculation', 'net', 'forms',
            'administration', 'windows/administration', 'windows/scoring'],
    'updater': ['common', 'transfer', 'update'],
}
# The update program links nothing of the main program but its message boxes.
SHARED_HEADERS = {'updater': {'forms/WidgetMessageUi.h'}}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    parts = path.split('/')
    return '/'.join(parts[:2]) if parts[0] == 'windows' and len(parts) > 2 else parts[0]


def check(root):
    src = os.path.join(root, 'src')
    problems = []
    seen = 0
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            rel = os.path.relpath(os.path.join(folder, name), src)
            layer = layer_of(rel)
            if layer not in LAYERS:
                problems.append(f'src/{rel}: the folder is no layer of the program')
                continue
            text = open(os.path.join(folder, name), encoding='utf-8').read()
            for match in INCLUDE.finditer(text):
                seen += 1
                target = match.group(1)
                line = text.count('\n', 0, match.start()) + 1
                if not os.path.isfile(os.path.join(src, target)):
                    problems.append(f'src/{rel}:{line}: "{target}" is not named from src/')
                    continue
                used = layer_of(target)
                if used == layer or used in LAYERS[layer] or target in SHARED_HEADERS.get(layer, ()):
                    continue
                problems.append(f'src/{rel}:{line}: "{target}" runs from {layer} to {used}')
    if seen == 0:
        problems.append('no include found under src/')
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    problems = check(root)
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
