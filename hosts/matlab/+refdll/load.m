function fluid = load(name, varargin)
  % REFDLL.LOAD  The refrigerant library NAME, loaded through refdll.
  %
  %   f = refdll.load('R134a') loads R134a.dll (found by the platform's library
  %   search, or a path given in NAME) and gives a refdll.Fluid whose methods
  %   are the library's exports: f.T_px(p, x), f.computeSatValues_px(p, x).
  %
  %   refdll.load(NAME, 'errors', 'nan') gives NaN for states without a value
  %   instead of raising refdll:state.
  %
  %   A library that cannot be loaded raises refdll:load with refdll's reason.
  errors = 'raise';
  for option = 1:2:numel(varargin)
    if option + 1 > numel(varargin) || ~strcmp(varargin{option}, 'errors') || ...
       ~any(strcmp(varargin{option + 1}, {'raise', 'nan'}))
      error('refdll:input', 'refdll.load takes the option ''errors'', ''raise'' or ''nan''');
    end
    errors = varargin{option + 1};
  end
  if ~ischar(name)
    error('refdll:input', 'the name of a refrigerant library is text');
  end
  fluid = refdll.Fluid(name, refdll_gateway('load', name), errors);
end
