#!/usr/bin/env python3
# usage: l1r_optimality.py DATA MODEL C
# Recomputes from the rows of DATA the objective of an L1-regularized model
# (types 5 and 6, two classes) and its largest violation of the subgradient
# conditions: G_j = -sign(w_j) where w_j != 0, |G_j| <= 1 where w_j = 0, and
# G_j = 0 for the unpenalized last weight of type 6.
import math
import sys

data, model, C = sys.argv[1], sys.argv[2], float(sys.argv[3])
head, w = {}, []
with open(model) as f:
    for line in f:
        if line.strip() == 'w':
            break
        key, *rest = line.split()
        head[key] = rest
    w = [float(line.split()[0]) for line in f]
logistic = head['solver_type'][0] == 'L1R_LR'
positive = int(head['label'][0])
bias = float(head['bias'][0])
n = len(w)
G = [0.0] * n
loss = 0.0
with open(data) as f:
    for line in f:
        label, *items = line.split()
        s = 1.0 if int(label) == positive else -1.0
        x = [(int(k) - 1, float(v)) for k, v in (item.split(':') for item in items)]
        if bias >= 0:
            x.append((n - 1, bias))
        m = s * sum(w[j] * v for j, v in x if j < n)
        if logistic:
            loss += C * (math.log1p(math.exp(-m)) if m > 0 else -m + math.log1p(math.exp(m)))
            slope = -1 / (1 + math.exp(m)) if m > -30 else -1.0
        else:
            b = max(0.0, 1 - m)
            loss += C * b * b
            slope = -2 * b
        for j, v in x:
            if j < n:
                G[j] += C * slope * s * v
worst = 0.0
for j in range(n):
    if logistic and j == n - 1:
        v = abs(G[j])
    elif w[j] != 0:
        v = abs(G[j] + (1 if w[j] > 0 else -1))
    else:
        v = max(0.0, abs(G[j]) - 1)
    worst = max(worst, v)
penalty = sum(abs(v) for v in (w[:-1] if logistic else w))
print('objective %.7f kkt_violation %.3g' % (loss + penalty, worst))
