function names = fluids()
  % REFDLL.FLUIDS  The refrigerant libraries refdll was built with, as a cell
  % column of the names refdll.load takes: the pure fluids, then the blends.
  names = refdll_gateway('fluids');
end
