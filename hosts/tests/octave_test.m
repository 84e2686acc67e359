function octave_test(results_file)
  % The refdll package under Octave (or MATLAB): numbers, records, texts and
  % arrays on a pure fluid and a blend, written to RESULTS_FILE, which
  % check_results computes again through the C host API; and failures, which
  % must come back as errors with their identifiers and the host API's reasons.
  results = fopen(results_file, 'w');
  failures = 0;
  failures = failures + states(results, 'R134a', 3e5);
  failures = failures + states(results, 'R410A', 1e6);
  fclose(results);
  failures = failures + load_failure() + state_failures() + fluid_list();
  if failures > 0
    error('refdll:test', '%d checks failed', failures);
  end
end

function failed = expect(condition, what)
  failed = 0;
  if ~condition
    fprintf('FAILED: %s\n', what);
    failed = 1;
  end
end

function text = bits(values)
  % The 16 hexadecimal digits of each double's IEEE 754 bits.
  text = '';
  for value = values(:)'
    words = typecast(value, 'uint32');  % little-endian: the low word first
    text = [text, sprintf(' %08x%08x', words(2), words(1))];
  end
end

function write_state(results, fluid, export, inputs, outputs)
  fprintf(results, '%s %s%s =%s\n', fluid, export, bits(inputs), bits(outputs));
end

function values = record_values(record)
  % A struct's fields in their order, as one row per state.
  names = fieldnames(record);
  values = zeros(numel(record.(names{1})), numel(names));
  for k = 1:numel(names)
    values(:, k) = record.(names{k})(:);
  end
end

function failed = states(results, name, p)
  failed = 0;
  fluid = refdll.load(name);
  failed = failed + expect(isa(fluid, 'refdll.Fluid'), [name ' is a refdll.Fluid']);

  % A number.
  T = fluid.T_px(p, 0.5);
  write_state(results, name, 'T_px', [p 0.5], T);
  failed = failed + expect(isscalar(T) && isa(T, 'double'), [name ' T_px is a double']);

  % A record: a struct named by the engine's fields.
  sat = fluid.computeSatValues_px(p, 0);
  write_state(results, name, 'computeSatValues_px', [p 0], record_values(sat));
  failed = failed + expect(isfield(sat, 'hsl') && isfield(sat, 'Ts') && sat.hsl < sat.hsv, ...
                           [name ' the record has its fields']);
  labels = fluid.fields('SatRefProperties');
  failed = failed + expect(strcmp(labels{3}, 'hsl [J/kg]'), [name ' field names with units']);
  gen = fluid.computeGenValues_ph(p, sat.hsv + 1e4);
  write_state(results, name, 'computeGenValues_ph', [p, sat.hsv + 1e4], record_values(gen));
  failed = failed + expect(numel(fieldnames(gen)) == 8, [name ' 8 of 14 doubles copied']);

  % Arrays in, arrays of their shape out: each a single batch call.
  pressures = p * [0.5 0.75; 1 1.25; 1.5 1.75];
  qualities = [0 0.2; 0.4 0.6; 0.8 1];
  h = fluid.h_px(pressures, 0.5);
  failed = failed + expect(isequal(size(h), [3 2]), [name ' an array keeps its shape']);
  for k = 1:numel(h)
    write_state(results, name, 'h_px', [pressures(k) 0.5], h(k));
  end
  h = fluid.h_px(p, qualities);
  for k = 1:numel(h)
    write_state(results, name, 'h_px', [p qualities(k)], h(k));
  end
  h = fluid.h_px(pressures, qualities);
  for k = 1:numel(h)
    write_state(results, name, 'h_px', [pressures(k) qualities(k)], h(k));
  end
  sats = fluid.computeSatValues_px(pressures, qualities);
  failed = failed + expect(isequal(size(sats.hsl), [3 2]), [name ' record fields are arrays']);
  rows = record_values(sats);
  for k = 1:numel(pressures)
    write_state(results, name, 'computeSatValues_px', [pressures(k) qualities(k)], rows(k, :));
  end

  % One input, four inputs, and none.
  write_state(results, name, 'dTglide_p', p, fluid.dTglide_p(p));
  write_state(results, name, 'dT_px', [p 0.5 1e3 0], fluid.dT_px(p, 0.5, 1e3, 0));
  write_state(results, name, 'pc', [], fluid.pc());

  % A text and a count.
  failed = failed + expect(ischar(fluid.getName()) && ~isempty(fluid.getName()), [name ' getName']);
  failed = failed + expect(fluid.getRefComNum() >= 1, [name ' getRefComNum']);
end

function failed = raises(call, identifier, text)
  % 1 unless CALL raises IDENTIFIER with TEXT in its message.
  failed = 0;
  try
    call();
    fprintf('FAILED: no error %s\n', identifier);
    failed = 1;
  catch problem
    if ~strcmp(problem.identifier, identifier) || isempty(strfind(problem.message, text))
      fprintf('FAILED: %s "%s", not %s with "%s"\n', problem.identifier, problem.message, ...
              identifier, text);
      failed = 1;
    end
  end
end

function failed = load_failure()
  failed = raises(@() refdll.load('no_such_refrigerant'), 'refdll:load', ...
                  'Error loading refrigerant library no_such_refrigerant: ');
  failed = failed + raises(@() refdll.load('no_such_refrigerant'), 'refdll:load', ...
                           'no_such_refrigerant.dll');
  % A name in the wrong letter case: the name it may have meant.
  failed = failed + raises(@() refdll.load('r134a'), 'refdll:load', '; did you mean R134a?');
end

function failed = state_failures()
  fluid = refdll.load('R134a');
  pc = fluid.pc();
  % Above the critical pressure: the engine's status, with the host API's reason.
  failed = raises(@() fluid.computeSatValues_px(2 * pc, 0), 'refdll:state', ...
                  'is at or above the critical pressure');
  % A NaN: the reason too.
  failed = failed + raises(@() fluid.T_px(-1, 0.5), 'refdll:state', 'T_px(p=-1, x=0.5): ');
  % In an array: which state, and why.
  failed = failed + raises(@() fluid.T_px([3e5 -1 4e5], 0.5), 'refdll:state', ...
                           '1 of 3 states failed, the first at index 2: ');
  % With errors 'nan', NaN where there is no value.
  quiet = refdll.load('R134a', 'errors', 'nan');
  T = quiet.T_px([3e5 -1 4e5], 0.5);
  failed = failed + expect(~isnan(T(1)) && isnan(T(2)) && ~isnan(T(3)), 'errors nan');
  sat = quiet.computeSatValues_px(2 * pc, 0);
  failed = failed + expect(isnan(sat.hsl), 'errors nan for a record');
  % Inputs that do not fit.
  failed = failed + raises(@() fluid.T_px([1 2], [1 2 3]), 'refdll:input', ...
                           'x is not the size of p');
  failed = failed + raises(@() fluid.T_px([1 2], [1; 2]), 'refdll:input', ...
                           'x is not the size of p');
end

function failed = fluid_list()
  names = refdll.fluids();
  failed = expect(iscellstr(names) && any(strcmp(names, 'R134a')) && ...
                  any(strcmp(names, 'R410A')), 'refdll.fluids lists R134a and R410A');
  failed = failed + expect(~isempty(regexp(refdll.version(), '^\d+\.\d+\.\d+$', 'once')), ...
                           'refdll.version');
end
