function text = version()
  % REFDLL.VERSION  The version of the refdll library, 'MAJOR.MINOR.PATCH'.
  text = refdll_gateway('version');
end
