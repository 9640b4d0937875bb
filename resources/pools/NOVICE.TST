SUBELEMENT 1 Operating practice:signals and safety
2
GROUP 1A Q signals:short codes used on the air
1. What does the Q signal QTH stand for when one station sends it to another?
2
A.I am changing to another frequency
B.My location is ...
C.I am being interfered with
D.Stop sending
2. Which Q signal asks the other station to lower its transmitter power?
3
A.QRO
B.QRZ
C.QRP
D.QSL
3. At the end of a contact an operator sends QSL. What does it tell the other station?
4
A.That the operator is closing the station down
B.That the operator will move to another frequency
C.That the other station's signals are fading
D.That the message was received and understood
GROUP 1B Safety:power, mains and radio energy
1. Where is the safest place to put up an outdoor wire antenna?
3
A.Above a power line, so that the wire cannot sag onto it
B.Along a power line, so that both can share the same poles
C.Well away from power lines, so that neither the wire nor its supports can touch one if they fall
D.Under a power line, so that the line shields the antenna from lightning
2. You need to work inside a transmitter that runs from the mains. What should you do first?
2
A.Turn the volume control down and leave it running
B.Switch it off, pull the mains plug and make sure its filter capacitors have discharged
C.Remove only the antenna cable
D.Put on thin rubber gloves and work on it while it runs
3. What is the fuse in the power lead of a transceiver for?
4
A.To smooth out noise on the supply
B.To raise the supply voltage when the transmitter draws more current
C.To protect the transceiver from lightning striking the antenna
D.To break the circuit when too much current flows
4. Why should a transmitting antenna be kept away from places where people stand or sit?
1
A.To keep people's exposure to strong radio-frequency fields low
B.To stop people's bodies from detuning the receiver
C.Because people nearby make the transmitter draw less current
D.Because an antenna radiates only when nobody is near it
SUBELEMENT 2 Electronics:circuits, waves and antennas
3
GROUP 2A Ohm's law:volts, amperes and ohms
1. A resistor carries a current of 2 amperes when 12 volts is across it. What is its resistance?
2
A.24 ohms
B.6 ohms
C.10 ohms
D.0.17 ohms
2. What current flows when a 9 volt battery is connected across a 450 ohm resistor?
3
A.50 milliamperes
B.2 milliamperes
C.20 milliamperes
D.405 milliamperes
3. In Figure N-1, which part is marked 2?
2
A.The battery
B.The switch
C.The lamp
D.The fuse
4. The part marked 2 in Figure N-1 is drawn open. What does the lamp do while it stays open?
1
A.It stays dark, because no current can flow around the circuit
B.It lights at full brightness, because the battery is still connected
C.It lights at half brightness
D.It flashes on and off
5. In Figure N-1 the battery gives 6 volts and the lamp draws half an ampere once the circuit is closed. What is the resistance of the lit lamp?
4
A.3 ohms
B.0.08 ohms
C.6.5 ohms
D.12 ohms
6. A 12 volt supply delivers 3 amperes to a receiver. How much power does the receiver take?
3
A.4 watts
B.15 watts
C.36 watts
D.9 watts
GROUP 2B Radio waves:frequency and wavelength
1. What is the wavelength of a radio wave whose frequency is 7 MHz?
1
A.About 43 metres
B.About 2.1 metres
C.About 430 metres
D.About 21 metres
2. What happens to the wavelength of a radio wave when its frequency is doubled?
3
A.It doubles as well
B.It stays the same
C.It is halved
D.It becomes four times as long
GROUP 2C Antennas:simple wire antennas
1. About how long is a half-wave dipole antenna for 14 MHz?
2
A.About 5 metres
B.About 10 metres
C.About 21 metres
D.About 40 metres
2. Where is the feed line connected to a simple half-wave dipole?
3
A.At one end of the wire
B.To the rope that holds up one end
C.At the centre, between its two halves
D.Only to a ground rod below the antenna
3. What does an SWR meter in the feed line of a transmitter show?
4
A.The frequency the transmitter is sending on
B.The voltage of the station's power supply
C.The temperature of the antenna wire
D.How well the antenna matches the feed line
