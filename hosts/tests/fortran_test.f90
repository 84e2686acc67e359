! The Fortran module against refdll: numbers, records, texts and arrays on a
! pure fluid and a blend, written to a results file that check_results
! computes again through the C host API; and failures, which must come back as
! status and message.
!
!   fortran_test RESULTS
program fortran_test
  use, intrinsic :: iso_fortran_env, only: int64
  use, intrinsic :: ieee_arithmetic, only: ieee_is_nan
  use refdll
  implicit none
  character(len=4096) :: results_file
  integer :: results, failures
  failures = 0
  call get_command_argument(1, results_file)
  open (newunit=results, file=trim(results_file), status='replace', action='write')
  call states('R134a', 3.0d5)
  call states('R410A', 1.0d6)
  call load_failure()
  call state_failures()
  call fluid_list()
  close (results)
  if (failures /= 0) error stop 1

contains

  subroutine expect(condition, what)
    logical, intent(in) :: condition
    character(len=*), intent(in) :: what
    if (.not. condition) then
      write (*, '(a)') 'FAILED: '//what
      failures = failures + 1
    end if
  end subroutine

  ! A line of the results file: the inputs and the outputs, as their bits.
  subroutine record_state(fluid, export, inputs, outputs)
    character(len=*), intent(in) :: fluid, export
    double precision, intent(in) :: inputs(:), outputs(:)
    integer(int64) :: bits
    integer :: i
    write (results, '(a, 1x, a)', advance='no') fluid, export
    do i = 1, size(inputs)
      bits = transfer(inputs(i), bits)
      write (results, '(1x, z16.16)', advance='no') bits
    end do
    write (results, '(a)', advance='no') ' ='
    do i = 1, size(outputs)
      bits = transfer(outputs(i), bits)
      write (results, '(1x, z16.16)', advance='no') bits
    end do
    write (results, '(a)') ''
  end subroutine

  subroutine states(name, p)
    character(len=*), intent(in) :: name
    double precision, intent(in) :: p
    type(refdll_fluid) :: fluid
    integer :: status, i, statuses(5)
    character(len=refdll_message_length) :: message
    double precision :: T, sat(15), pressures(5), qualities(5), h(5), sats(15, 5), gen(8)
    call refdll_open(fluid, name, status, message)
    call expect(status == 0, 'open '//name//': '//trim(message))
    if (status /= 0) return
    call expect(fluid%is_open(), name//' is open')

    ! A number, by position and by keyword.
    T = fluid%T_px(p, 0.5d0, status, message)
    call expect(status == 0 .and. trim(message) == '', name//' T_px has a value')
    call record_state(name, 'T_px', [p, 0.5d0], [T])
    call expect(fluid%T_px(x=0.5d0, p=p) == T, name//' T_px by keyword')

    ! A record, and its fields by their constants.
    sat = fluid%computeSatValues_px(p, 0.0d0, status)
    call expect(status == 0, name//' computeSatValues_px has a state')
    call record_state(name, 'computeSatValues_px', [p, 0.0d0], sat)
    call expect(abs(sat(SatRefProperties_p) - p) <= 1d-12 * p, name//' the record holds its pressure')
    call expect(sat(SatRefProperties_hsl) < sat(SatRefProperties_hsv), name//' hsl below hsv')
    call expect(fluid%field_name('SatRefProperties', SatRefProperties_hsl) == 'hsl [J/kg]', &
                name//' field name of hsl')
    ! A record of which the export copies 8 of 14 doubles.
    gen = fluid%computeGenValues_ph(p, sat(SatRefProperties_hsv) + 1.0d4)
    call record_state(name, 'computeGenValues_ph', [p, sat(SatRefProperties_hsv) + 1.0d4], gen)
    call expect(gen(GenRefPropertiesAll_T) > sat(SatRefProperties_Ts), name//' superheated')

    ! Arrays: one input an array, both, and a record per state.
    pressures = [(p * (0.5d0 + 0.25d0 * i), i = 0, 4)]
    qualities = [(0.25d0 * i, i = 0, 4)]
    h = fluid%h_px(pressures, 0.5d0, status, message, statuses)
    call expect(status == 0 .and. all(statuses == 0), name//' h_px over an array')
    do i = 1, 5
      call record_state(name, 'h_px', [pressures(i), 0.5d0], [h(i)])
    end do
    h = fluid%h_px(p, qualities)
    do i = 1, 5
      call record_state(name, 'h_px', [p, qualities(i)], [h(i)])
    end do
    h = fluid%h_px(pressures, qualities)
    do i = 1, 5
      call record_state(name, 'h_px', [pressures(i), qualities(i)], [h(i)])
    end do
    sats = fluid%computeSatValues_px(pressures, qualities)
    do i = 1, 5
      call record_state(name, 'computeSatValues_px', [pressures(i), qualities(i)], sats(:, i))
    end do
    h(1:4) = fluid%h_px(pressures(1:4), qualities, status, message)
    call expect(status == refdll_status_invalid, name//' arrays of two sizes are refused')

    ! One input, four inputs, and none.
    call record_state(name, 'dTglide_p', [p], [fluid%dTglide_p(p)])
    call record_state(name, 'dT_px', [p, 0.5d0, 1.0d3, 0.0d0], &
                      [fluid%dT_px(in1=p, in2=0.5d0, in3=1.0d3, in4=0.0d0)])
    call record_state(name, 'pc', [real(kind(0.0d0)) ::], [fluid%pc()])

    ! A text and a count.
    call expect(len(fluid%getName()) > 0, name//' getName')
    call expect(fluid%getRefComNum() >= 1, name//' getRefComNum')
  end subroutine

  subroutine load_failure()
    type(refdll_fluid) :: fluid
    integer :: status
    character(len=refdll_message_length) :: message
    call refdll_open(fluid, 'no_such_refrigerant', status, message)
    call expect(status /= 0, 'a failed load gives a status')
    call expect(index(message, 'Error loading refrigerant library no_such_refrigerant') == 1, &
                'a failed load says why: '//trim(message))
    call expect(index(message, 'no_such_refrigerant.dll') > 0, 'and names the file')
    call expect(.not. fluid%is_open(), 'a failed load leaves no fluid')
    ! A name in the wrong letter case: the name it may have meant.
    call refdll_open(fluid, 'r134a', status, message)
    call expect(status /= 0 .and. index(message, '; did you mean R134a?') > 0, &
                'a failed load suggests: '//trim(message))
  end subroutine

  subroutine state_failures()
    type(refdll_fluid) :: fluid
    integer :: status, statuses(3)
    character(len=refdll_message_length) :: message
    double precision :: sat(15), T, values(3)
    call refdll_open(fluid, 'R134a')
    ! Above the critical pressure there is no saturation: the engine's status.
    sat = fluid%computeSatValues_px(2 * fluid%pc(), 0.0d0, status, message)
    call expect(status > 0, 'no saturation above pc: a status')
    call expect(len_trim(message) > 0, 'and a reason: '//trim(message))
    ! A number without a value: NaN, with a status of the module's own.
    T = fluid%T_px(-1.0d0, 0.5d0, status, message)
    call expect(ieee_is_nan(T) .and. status == refdll_status_nan, 'a negative pressure: NaN')
    call expect(len_trim(message) > 0, 'and a reason: '//trim(message))
    ! Without status a failed state is NaN.
    sat = fluid%computeSatValues_px(2 * fluid%pc(), 0.0d0)
    call expect(all(ieee_is_nan(sat)), 'without status, NaN')
    ! In an array, the failed state has its status; the others their values.
    values = fluid%T_px([3.0d5, -1.0d0, 4.0d5], 0.5d0, status, message, statuses)
    call expect(status == refdll_status_nan .and. all(statuses == [0, refdll_status_nan, 0]), &
                'an array with one failed state')
    call expect(.not. ieee_is_nan(values(1)) .and. ieee_is_nan(values(2)), 'its values')
  end subroutine

  subroutine fluid_list()
    integer :: i
    logical :: has_r134a, has_r410a
    character(len=:), allocatable :: name
    has_r134a = .false.
    has_r410a = .false.
    do i = 1, refdll_fluid_count()
      name = refdll_fluid_name(i)
      has_r134a = has_r134a .or. name == 'R134a'
      has_r410a = has_r410a .or. name == 'R410A'
    end do
    call expect(has_r134a .and. has_r410a, 'the fluids list R134a and R410A')
    call expect(refdll_fluid_name(0) == '', 'no fluid 0')
  end subroutine
end program fortran_test
