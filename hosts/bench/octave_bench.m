function octave_bench(name, states, singles)
  % The MATLAB/Octave package's side of the hosts' benchmark: nanoseconds per
  % call of f.T_px and f.computeSatValues_px on one state, and per state of
  % the same over arrays (one batch call).
  fluid = refdll.load(name);
  k = 0:states - 1;
  p = 1e5 + mod(k, 1000) * 1e3;
  x = mod(k, 11) / 10;
  for export = {'T_px', 'computeSatValues_px'}
    method = export{1};
    best_single = inf;
    best_batch = inf;
    for repeat = 1:3
      tic;
      for i = 1:singles
        fluid.(method)(p(i), x(i));
      end
      best_single = min(best_single, toc / singles);
      tic;
      fluid.(method)(p, x);
      best_batch = min(best_batch, toc / states);
    end
    printf('%-11s %-20s %12.0f %12.1f\n', 'Octave', method, best_single * 1e9, best_batch * 1e9);
  end
end
