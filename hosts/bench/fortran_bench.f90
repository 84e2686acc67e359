! The Fortran module's side of the hosts' benchmark: nanoseconds per call of
! fluid%T_px and fluid%computeSatValues_px on one state, and per state of
! their array forms (one batch call).
!
!   fortran_bench FLUID STATES SINGLE_CALLS
program fortran_bench
  use, intrinsic :: iso_fortran_env, only: int64
  use, intrinsic :: ieee_arithmetic, only: ieee_is_nan
  use refdll
  implicit none
  type(refdll_fluid) :: fluid
  character(len=1024) :: name, text
  integer :: states, singles, i, repeat
  double precision, allocatable :: p(:), x(:), T(:), sat(:, :)
  double precision :: one, record(15), best_single(2), best_batch(2), sink
  integer(int64) :: start, finish, rate
  call get_command_argument(1, name)
  call get_command_argument(2, text)
  read (text, *) states
  call get_command_argument(3, text)
  read (text, *) singles
  call refdll_open(fluid, trim(name))
  allocate (p(states), x(states), T(states), sat(15, states))
  p = [(1.0d5 + mod(i - 1, 1000) * 1.0d3, i = 1, states)]
  x = [(mod(i - 1, 11) / 10.0d0, i = 1, states)]
  best_single = huge(1.0d0)
  best_batch = huge(1.0d0)
  sink = 0
  call system_clock(count_rate=rate)
  do repeat = 1, 5
    call system_clock(start)
    do i = 1, singles
      one = fluid%T_px(p(i), x(i))
      sink = sink + one
    end do
    call system_clock(finish)
    best_single(1) = min(best_single(1), dble(finish - start) / rate / singles)
    call system_clock(start)
    T = fluid%T_px(p, x)
    call system_clock(finish)
    best_batch(1) = min(best_batch(1), dble(finish - start) / rate / states)
    call system_clock(start)
    do i = 1, singles
      record = fluid%computeSatValues_px(p(i), x(i))
      sink = sink + record(1)
    end do
    call system_clock(finish)
    best_single(2) = min(best_single(2), dble(finish - start) / rate / singles)
    call system_clock(start)
    sat = fluid%computeSatValues_px(p, x)
    call system_clock(finish)
    best_batch(2) = min(best_batch(2), dble(finish - start) / rate / states)
  end do
  write (*, '(a, i12, f13.1)') 'Fortran     T_px                 ', nint(best_single(1) * 1d9), &
    best_batch(1) * 1d9
  write (*, '(a, i12, f13.1)') 'Fortran     computeSatValues_px  ', nint(best_single(2) * 1d9), &
    best_batch(2) * 1d9
  if (ieee_is_nan(sink)) write (*, '(a)') 'a state without a value'
end program fortran_bench
